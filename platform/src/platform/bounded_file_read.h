#pragma once
// Reading a whole small file that could be anything: the open never waits
// (a named pipe without a writer, a device), the type is checked on the open
// descriptor, and no more than the limit is ever read, even from a file that
// grows while it is read.
//
//   auto text = read_small_regular_file(path, 1 << 20);
//   if (!text) ...;  // errno, not_a_regular_file or file_larger_than_limit

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/system_result.h"

namespace quillmere::platform {

// The whole content of a regular file of at most `limit` bytes; links are
// followed. Fails with not_a_regular_file for anything else and with
// file_larger_than_limit when the file holds more than `limit` bytes.
SysResult<std::string> read_small_regular_file(const std::filesystem::path& path, std::size_t limit);

}  // namespace quillmere::platform
