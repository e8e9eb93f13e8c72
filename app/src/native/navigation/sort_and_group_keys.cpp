/*
 * Maps command line words to group keys and group keys to localised labels. Several words can lead
 * to one key, and an unknown word yields nullopt, which differs from the valid key None.
 */
#include "native/navigation/sort_and_group_keys.h"

#include <string>

#include "native/localization/localization.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

std::optional<NativeGroupKey> NativeGroupKey::from_cli_value(std::string_view text) {
  // Trimming and lower-casing come first, so the comparisons below need only lower-case words: "
  // Kind " becomes "kind" and gives Type.
  std::string value = ascii_lower(trim_unicode_whitespace(text));
  if (value == "none" || value == "off") return NativeGroupKey(None);
  if (value == "name") return NativeGroupKey(Name);
  if (value == "type" || value == "kind") return NativeGroupKey(Type);
  if (value == "date" || value == "modified" || value == "date-modified") return NativeGroupKey(DateModified);
  if (value == "size") return NativeGroupKey(Size);
  return std::nullopt;
}

std::string NativeGroupKey::status_label() const {
  switch (value_) {
    case None:
      return native_text("sort.none");
    case Name:
      return native_text("sort.name");
    case Type:
      return native_text("sort.type");
    case DateModified:
      return native_text("sort.date_modified");
    case Size:
      return native_text("sort.size");
  }
  // A value outside the enumerators is labelled like None.
  return native_text("sort.none");
}

}  // namespace quillmere::native
