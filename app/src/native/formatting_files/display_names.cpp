#include "native/formatting_files/display_names.h"

#include "native/formatting_files/display_text.h"
#include "paths/path_parts.h"
#include "text/hangul.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

std::string_view shown_name(const FileEntry& entry, bool show_extensions, std::string& storage) {
  const std::string_view name = entry.name;
  // A link shows its whole name: hiding what follows its last dot (" - Alias"
  // too) would make it look like the item it points to.
  if (entry.is_symlink.value_or(false)) return name;
  if (entry.is_dir) {
    if (name.size() > 4 && equals_ignoring_ascii_case(name.substr(name.size() - 4), ".app")) {
      return name.substr(0, name.size() - 4);
    }
    return name;
  }
  if (show_extensions) return name;
  auto stem = path_file_stem(std::filesystem::path(entry.name.view()));
  if (!stem || stem->empty() || !is_valid_utf8(*stem)) return name;
  storage = std::move(*stem);
  return storage;
}

}  // namespace

std::string native_precompose_hangul_syllables_for_display(std::string_view text) {
  return precompose_hangul_syllables(text);
}

std::string native_display_name_for_entry(const FileEntry& entry, const NativeViewOptions& options) {
  std::string storage;
  return native_item_display_name(shown_name(entry, options.show_extensions, storage));
}

}  // namespace quillmere::native
