#pragma once
// Renaming that never replaces: the one way the engine moves an entry.

#include <filesystem>
#include <string>

#include "platform/system_result.h"

namespace quillmere::platform {

// renameat2(RENAME_NOREPLACE): EEXIST when anything is at `to`, EXDEV across
// volumes. Where the file system refuses the flag (EINVAL), a non-folder is
// linked to `to` (which fails when anything is there) and then unlinked from
// `from`; a folder fails with exclusive_folder_rename_unsupported. A plain
// rename is never used in its place: it would overwrite.
SysStatus rename_exclusive(const std::filesystem::path& from, const std::filesystem::path& to);
// The same between names inside open folders.
SysStatus rename_exclusive_in(int from_directory_fd, const std::string& from, int to_directory_fd,
                              const std::string& to);

}  // namespace quillmere::platform
