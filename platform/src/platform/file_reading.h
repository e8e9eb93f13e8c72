#pragma once
// Reading a whole file that an outside program or user put there, for a
// preview or thumbnail: links are followed, but only a regular file is read
// (a named pipe or device is refused without waiting on it), and only up to
// a size limit.

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/system_result.h"

namespace quillmere::platform {

// The file's bytes. EINVAL: not a regular file; EFBIG: larger than `limit`.
SysResult<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit);

}  // namespace quillmere::platform
