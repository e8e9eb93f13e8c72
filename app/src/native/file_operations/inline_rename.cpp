#include "native/file_operations/inline_rename.h"

#include "native/formatting_files/display_text.h"

namespace quillmere::native {

std::string native_rename_current_name(const std::filesystem::path& path) { return native_path_title(path); }

}  // namespace quillmere::native
