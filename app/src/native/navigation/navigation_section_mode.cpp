/*
 * Converts a section mode to its storage word and back. Writing accepts whatever mode it is given,
 * while reading reports unknown text as nullopt and leaves the fallback to the caller.
 */
#include "native/navigation/navigation_section_mode.h"

#include "text/unicode_text.h"

namespace quillmere::native {

std::string_view native_navigation_section_mode_storage_value(NativeNavigationSectionMode mode) {
  switch (mode) {
    case NativeNavigationSectionMode::Expanded:
      return "expanded";
    case NativeNavigationSectionMode::Compact:
      return "compact";
    case NativeNavigationSectionMode::Closed:
      return "closed";
  }
  // Reached only by a value outside the enumerators, such as a cast 3.
  return "expanded";
}

std::optional<NativeNavigationSectionMode> native_navigation_section_mode_from_storage_value(std::string_view text) {
  std::string_view value = trim_unicode_whitespace(text);
  // Case matters here: " compact " is accepted, "Compact" is not.
  if (value == "expanded") return NativeNavigationSectionMode::Expanded;
  if (value == "compact") return NativeNavigationSectionMode::Compact;
  if (value == "closed") return NativeNavigationSectionMode::Closed;
  return std::nullopt;
}

}  // namespace quillmere::native
