#pragma once
// The text Copy as path puts on the clipboard: each path in double quotes (a
// double quote inside written as \"), invalid UTF-8 replaced, the paths
// joined by CR LF in the order given.

#include <filesystem>
#include <span>
#include <string>

#include "io_error.h"

namespace quillmere::native {

// InvalidInput "no selected file for copy as path command" for no paths.
Result<std::string> native_copy_as_path_text(std::span<const std::filesystem::path> paths);

}  // namespace quillmere::native
