/*
 * Copies file contents between open descriptors, either as one whole clone or chunk by chunk. A
 * ChunkCopier starts with in-kernel copying and, once that is refused, stays with read and write
 * through its buffer for the rest of its life.
 */
#include "platform/file_clone.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace quillmere::platform {

bool clone_file_contents(int source_fd, int destination_fd) { return ::ioctl(destination_fd, FICLONE, source_fd) == 0; }

namespace {

// copy_file_range refuses these pairs of files; the bytes then go through
// user space. Anything else (ENOSPC, EIO) is a real failure.
bool kernel_copy_unavailable(int error_number) {
  return error_number == EXDEV || error_number == EOPNOTSUPP || error_number == EINVAL || error_number == ENOSYS ||
         error_number == EBADF || error_number == ETXTBSY;
}

SysStatus write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return sys_fail(errno);
    }
    // A write that takes nothing and reports no error would otherwise repeat forever.
    if (n == 0) return sys_fail(EIO);
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

SysResult<std::size_t> ChunkCopier::copy_chunk(int source_fd, int destination_fd) {
  while (kernel_copy_) {
    // Null offsets make the kernel use and advance both file positions, so the fallback can carry
    // on exactly where this stopped. Here the buffer only supplies the chunk's size limit.
    const ssize_t n = ::copy_file_range(source_fd, nullptr, destination_fd, nullptr, buffer_.size(), 0);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (!kernel_copy_unavailable(errno)) return sys_fail(errno);
    kernel_copy_ = false;
  }
  return read_write_chunk(source_fd, destination_fd);
}

SysResult<std::size_t> ChunkCopier::read_write_chunk(int source_fd, int destination_fd) {
  ssize_t n;
  do {
    n = ::read(source_fd, buffer_.data(), buffer_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) return sys_fail(errno);
  if (n == 0) return std::size_t{0};
  // The whole piece must be written before returning, since the source position has already moved
  // past it.
  if (auto written = write_all(destination_fd, buffer_.data(), static_cast<std::size_t>(n)); !written) {
    return std::unexpected(written.error());
  }
  return static_cast<std::size_t>(n);
}

}  // namespace quillmere::platform
