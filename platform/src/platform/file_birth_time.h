#pragma once
// When a file was created, where the file system records it (macOS keeps it
// in every stat; Linux only through statx, and not on every file system).

#include <sys/stat.h>

#include <ctime>
#include <optional>

namespace quillmere::platform {

// Symbolic links are followed. None when the file system has no birth time.
std::optional<timespec> file_birth_time(const char* path);

// Whether statx's answer holds a birth time. A zero one is none: ext4 says
// so for inodes made without room for it (the root folder mkfs made), and
// no file was really made at the epoch's first instant.
bool statx_birth_time_kept(const struct statx& info);

}  // namespace quillmere::platform
