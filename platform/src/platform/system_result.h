#pragma once
// Results of the platform layer: a value or an errno. The layer stays below
// the core library, so it reports bare error numbers and the core turns them
// into its own error values.

#include <expected>
#include <filesystem>

namespace quillmere::platform {

// Not an errno: a path handed to the layer contains a zero byte, which a
// system call would silently cut short.
inline constexpr int path_has_zero_byte = -1;
// Not an errno: the file system cannot rename a folder exclusively, and a
// plain rename could replace what is at the destination.
inline constexpr int exclusive_folder_rename_unsupported = -2;
// Not an errno: a file handed to a reader is a named pipe, a device or a
// socket rather than a regular file.
inline constexpr int file_not_regular = -3;
// Not an errno: a file handed to a reader is larger than the reader's limit.
inline constexpr int file_too_large = -4;

template <class T>
using SysResult = std::expected<T, int>;
using SysStatus = std::expected<void, int>;

inline std::unexpected<int> sys_fail(int error_number) { return std::unexpected(error_number); }

inline bool has_zero_byte(const std::filesystem::path& path) { return path.native().find('\0') != std::string::npos; }

}  // namespace quillmere::platform
