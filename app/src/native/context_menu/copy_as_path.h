#pragma once
// The text "Copy as path" puts on the clipboard.

#include <filesystem>
#include <string>
#include <vector>

#include "io_error.h"

namespace quillmere::native {

// Each path in double quotes (a double quote inside escaped with a
// backslash, invalid UTF-8 replaced), CR LF between them and none after the
// last. An empty list is "no selected file for copy as path command".
Result<std::string> native_copy_as_path_text(const std::vector<std::filesystem::path>& paths);

}  // namespace quillmere::native
