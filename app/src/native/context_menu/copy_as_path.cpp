/*
 * Builds the clipboard text in one pass over the paths; an empty selection is an error, so a
 * successful result holds at least one quoted path.
 */
#include "native/context_menu/copy_as_path.h"

#include "text/utf8.h"

namespace quillmere::native {

Result<std::string> native_copy_as_path_text(std::span<const std::filesystem::path> paths) {
  if (paths.empty()) return fail(ErrorKind::InvalidInput, "no selected file for copy as path command");
  std::string text;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += '"';
    for (const char c : lossy_utf8(paths[i].native())) {
      // Only the quote is escaped; a backslash in a path goes out unchanged.
      if (c == '"') text += '\\';
      text += c;
    }
    text += '"';
  }
  return text;
}

}  // namespace quillmere::native
