#pragma once
// When a file was created, where the file system records it (macOS keeps it
// in every stat; Linux only through statx, and not on every file system).

#include <ctime>
#include <optional>

namespace quillmere::platform {

// Symbolic links are followed. None when the file system has no birth time.
std::optional<timespec> file_birth_time(const char* path);

}  // namespace quillmere::platform
