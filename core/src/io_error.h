#pragma once
// The one error value of the system: a standard kind and a fixed English
// message, or an operating-system error that keeps its errno and text.
// Every fallible function returns Result<T>; nothing throws across modules.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>

namespace quillmere {

enum class ErrorKind : std::uint8_t {
  NotFound,
  AlreadyExists,
  InvalidInput,
  InvalidData,
  Unsupported,
  Interrupted,
  PermissionDenied,
  TimedOut,
  Other,
  // Data that ends before a structure it announces (a truncated file).
  UnexpectedEof,
  // A refusal that is a normal state: the request can be made again later.
  WouldBlock,
  // The other end of a channel went away without an answer.
  BrokenPipe,
};

class IoError {
 public:
  // An error of the system's own, with its fixed message.
  static IoError make(ErrorKind kind, std::string message);
  // An operating-system error; the kind is derived from errno.
  static IoError from_errno(int error_number);
  static IoError from_error_code(const std::error_code& code);

  ErrorKind kind() const { return kind_; }
  // The errno of an operating-system error, 0 for the system's own errors.
  int raw_os_error() const { return os_error_; }
  bool is_os_error() const { return os_error_ != 0; }
  // The fixed English message, or the operating system's text.
  const std::string& message() const { return message_; }
  // What the interface shows: the message (an operating-system error's
  // number is for the program, not for the person reading it).
  std::string display_text() const;
  // An operating-system error that gives only the system's text ("Device or
  // resource busy") led by the path it concerns: "path: text", same kind
  // and errno. Any other error already says what it is about and comes back
  // as it is.
  IoError concerning(std::string_view path_text) const;

  // The same error in words for the person who asked (a sentence that names
  // the item); the kind and the error number stay.
  IoError reworded(std::string message) const;
  bool is_reworded() const { return reworded_; }

  bool operator==(const IoError&) const = default;

 private:
  IoError(ErrorKind kind, std::string message, int os_error)
      : kind_(kind), message_(std::move(message)), os_error_(os_error) {}

  ErrorKind kind_;
  std::string message_;
  int os_error_;
  bool reworded_ = false;
};

ErrorKind error_kind_from_errno(int error_number);

template <class T>
using Result = std::expected<T, IoError>;
using Status = std::expected<void, IoError>;

inline std::unexpected<IoError> fail(ErrorKind kind, std::string message) {
  return std::unexpected(IoError::make(kind, std::move(message)));
}
inline std::unexpected<IoError> fail_errno(int error_number) {
  return std::unexpected(IoError::from_errno(error_number));
}
inline std::unexpected<IoError> fail_code(const std::error_code& code) {
  return std::unexpected(IoError::from_error_code(code));
}

// The fixed message shared by every cancellable operation.
inline constexpr std::string_view cancelled_message = "file operation cancelled";
inline std::unexpected<IoError> fail_cancelled() {
  return fail(ErrorKind::Interrupted, std::string(cancelled_message));
}

}  // namespace quillmere
