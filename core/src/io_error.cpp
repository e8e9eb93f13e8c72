/*
 * Builds the error values that Result and Status carry, from a fixed message, an errno or a
 * std::error_code, and derives path-led or reworded copies. A nonzero errno is what marks an error
 * as the operating system's.
 */
#include "io_error.h"

#include <cerrno>
#include <cstring>

namespace quillmere {

IoError IoError::make(ErrorKind kind, std::string message) {
  return IoError(kind, std::move(message), 0);
}

IoError IoError::from_errno(int error_number) {
  // Zero would make the result read as one of the system's own errors, so it becomes EIO.
  if (error_number == 0) error_number = EIO;
  return IoError(error_kind_from_errno(error_number), std::strerror(error_number), error_number);
}

IoError IoError::from_error_code(const std::error_code& code) {
  // Another category's number could collide with an unrelated errno, so only its text is kept.
  if (code.category() == std::generic_category() || code.category() == std::system_category()) {
    return from_errno(code.value());
  }
  return make(ErrorKind::Other, code.message());
}

std::string IoError::display_text() const { return message_; }

IoError IoError::reworded(std::string message) const {
  IoError worded(kind_, std::move(message), os_error_);
  worded.reworded_ = true;
  return worded;
}

IoError IoError::concerning(std::string_view path_text) const {
  // Only the bare system text gets a path, so a second call with the same path adds nothing.
  if (os_error_ == 0 || message_ != std::strerror(os_error_) || path_text.empty()) return *this;
  std::string message(path_text);
  message += ": ";
  message += message_;
  return IoError(kind_, std::move(message), os_error_);
}

ErrorKind error_kind_from_errno(int error_number) {
  switch (error_number) {
    case ENOENT: return ErrorKind::NotFound;
    case EEXIST: return ErrorKind::AlreadyExists;
    case EACCES:
    case EPERM: return ErrorKind::PermissionDenied;
    case EINTR: return ErrorKind::Interrupted;
    case EINVAL: return ErrorKind::InvalidInput;
    case ENOTSUP: return ErrorKind::Unsupported;
    case ETIMEDOUT: return ErrorKind::TimedOut;
    default: return ErrorKind::Other;
  }
}

}  // namespace quillmere
