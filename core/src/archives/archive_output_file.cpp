/*
 * Archive bytes gather in a 256 KiB buffer and reach the descriptor when it would overflow, before
 * a positioned overwrite, or at the end. Each object owns one descriptor, with -1 marking it as
 * given up, and errors travel back as results. Callers should end with `finish`, because the
 * destructor does the same work but drops its error. The reading side is unbuffered and goes
 * straight to the system.
 */
#include "archives/archive_output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillmere {
namespace {

constexpr std::size_t kBufferSize = 256 * 1024;

// A single write call may accept only part of the data, so the loop continues from the first byte
// not taken. EINTR repeats the call with nothing advanced.
Status write_fully(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail_errno(errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace

Result<int> open_archive_destination(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return fail_errno(errno);
  return fd;
}

Result<ArchiveOutputFile> ArchiveOutputFile::create(const std::filesystem::path& path) {
  auto fd = open_archive_destination(path);
  if (!fd) return std::unexpected(fd.error());
  return ArchiveOutputFile(*fd);
}

ArchiveOutputFile::ArchiveOutputFile(ArchiveOutputFile&& other) noexcept
    : fd_(other.fd_), buffer_(std::move(other.buffer_)), position_(other.position_) {
  // The moved-from object must not keep the descriptor, or its destructor would close the file
  // under the new owner.
  other.fd_ = -1;
}

ArchiveOutputFile::~ArchiveOutputFile() { (void)finish(); }

Status ArchiveOutputFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) return fail_errno(EBADF);
  // Counted before anything reaches the file, so the position includes bytes still in the buffer.
  position_ += size;
  const char* bytes = static_cast<const char*>(data);
  // With 200 KiB buffered, a 100 KiB write flushes first and is then buffered, while a 300 KiB
  // write flushes and goes directly to the file. Flushing first keeps the bytes in order.
  if (buffer_.size() + size > kBufferSize) {
    if (auto flushed = flush(); !flushed) return flushed;
    if (size >= kBufferSize) return write_fully(fd_, bytes, size);
  }
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return {};
}

Status ArchiveOutputFile::write_at(std::uint64_t offset, const void* data, std::size_t size) {
  if (fd_ < 0) return fail_errno(EBADF);
  // The range to overwrite may still be in the buffer, so it has to reach the file first. `pwrite`
  // leaves the file offset alone, so later writes still append, and `position_` does not change.
  if (auto flushed = flush(); !flushed) return flushed;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_errno(errno);
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

Status ArchiveOutputFile::flush() {
  if (buffer_.empty()) return {};
  auto written = write_fully(fd_, buffer_.data(), buffer_.size());
  // Emptied even after a failed write, so the destructor does not send the same bytes again.
  buffer_.clear();
  return written;
}

Status ArchiveOutputFile::finish() {
  if (fd_ < 0) return {};
  Status flushed = flush();
  const int fd = fd_;
  // Given up before the close, which makes a second `finish` or the destructor a no-op. A flush
  // error takes precedence over a close error.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR && flushed) return fail_errno(errno);
  return flushed;
}

Result<SourceFile> SourceFile::open(const std::filesystem::path& path) {
  // Non-blocking, so that a pipe reached through a link cannot hang the
  // open; regular files read the same either way.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail_errno(errno);
  return SourceFile(fd);
}

SourceFile::~SourceFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> SourceFile::read(void* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return fail_errno(errno);
  }
}

Result<std::size_t> SourceFile::read_full(void* buffer, std::size_t size) {
  std::size_t total = 0;
  char* bytes = static_cast<char*>(buffer);
  while (total < size) {
    auto n = read(bytes + total, size - total);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    total += *n;
  }
  return total;
}

}  // namespace quillmere
