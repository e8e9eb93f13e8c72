/*
 * Carries a platform call's outcome into the Result type used above that layer. from_platform
 * converts the error number through io_error_from_platform, and concerning can then attach the
 * path to a failure; successes pass through both with their value.
 */
#pragma once
// Turns the platform layer's error numbers into the system's error values.

#include <cerrno>
#include <filesystem>
#include <type_traits>
#include <utility>

#include "io_error.h"
#include "platform/system_result.h"
#include "text/utf8.h"

namespace quillmere {

inline IoError io_error_from_platform(int code) {
  // The named codes are picked out first because from_errno would read them as plain errno values.
  if (code == platform::path_has_zero_byte) {
    return IoError::make(ErrorKind::InvalidInput, "path contains a zero byte");
  }
  if (code == platform::exclusive_folder_rename_unsupported) {
    return IoError::make(ErrorKind::Unsupported,
                         "this file system cannot rename a folder without the risk of replacing another item");
  }
  if (code == platform::not_a_regular_file) return IoError::make(ErrorKind::InvalidData, "file is not a regular file");
  if (code == platform::file_larger_than_limit) return IoError::make(ErrorKind::InvalidData, "file is too large");
  return IoError::from_errno(code);
}

template <class T>
Result<T> from_platform(platform::SysResult<T> result) {
  if (!result) return std::unexpected(io_error_from_platform(result.error()));
  // A void result has no value to move out, so success is built empty.
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*result);
  }
}

// The error naming the path it concerns (see IoError::concerning).
inline IoError error_concerning(const IoError& error, const std::filesystem::path& path) {
  // A path's bytes need not be UTF-8, so they are made printable for the message.
  return error.concerning(lossy_utf8(path.native()));
}
template <class T>
Result<T> concerning(Result<T> result, const std::filesystem::path& path) {
  // The path's text is built on failure alone, so a success costs no conversion.
  if (!result) return std::unexpected(error_concerning(result.error(), path));
  return result;
}

// The error a cross-volume rename reports.
inline bool crosses_devices(const IoError& error) { return error.raw_os_error() == EXDEV; }

}  // namespace quillmere
