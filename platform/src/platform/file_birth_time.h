#pragma once
// When a file was created, where the file system records it (macOS keeps it
// in every stat; Linux only through statx, and not on every file system).

#include <cstdint>
#include <ctime>
#include <optional>

namespace quillmere::platform {

// Symbolic links are followed. None when the file system has no birth time.
std::optional<timespec> file_birth_time(const char* path);

// What statx's answer means: none unless the birth time was filled in, and
// none for exactly the epoch, which file systems and images made without a
// creation time store in its place (a disk image's root shows 1970-01-01).
std::optional<timespec> birth_time_from_statx(std::uint32_t mask, std::int64_t seconds, std::uint32_t nanoseconds);

}  // namespace quillmere::platform
