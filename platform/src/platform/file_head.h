#pragma once
// Reading the start of a small file safely: the open never waits on a named
// pipe or device put where a file is expected, and reading stops at a bound.

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/system_result.h"

namespace quillmere::platform {

// Up to `max_bytes` from the start of what the path names (links followed).
// Anything but a regular file gives EINVAL, without waiting on it.
SysResult<std::string> read_regular_file_head(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace quillmere::platform
