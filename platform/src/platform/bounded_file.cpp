#include "platform/bounded_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file_system.h"

namespace quillmere::platform {

namespace fs = std::filesystem;

namespace {

// Opened non-blocking (the open of a FIFO without a writer would wait), then
// switched back to blocking reads once the handle is known to be a regular
// file. Returns the handle and its size.
SysResult<std::pair<FileHandle, std::uint64_t>> open_regular(const fs::path& path, std::uint64_t max_size) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return sys_fail(errno);
  FileHandle handle(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) return sys_fail(errno);
  if (S_ISDIR(status.st_mode)) return sys_fail(EISDIR);
  if (!S_ISREG(status.st_mode)) return sys_fail(not_a_regular_file);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > max_size) return sys_fail(file_larger_than_limit);
  if (::fcntl(fd, F_SETFL, 0) != 0) return sys_fail(errno);
  return std::pair{std::move(handle), size};
}

}  // namespace

SysResult<std::string> read_regular_file(const fs::path& path, std::uint64_t max_size) {
  auto opened = open_regular(path, max_size);
  if (!opened) return sys_fail(opened.error());
  const int fd = opened->first.get();
  // One byte more than the known size: the read that finds the end needs room,
  // and a file that grew meanwhile shows up in it.
  std::string bytes(static_cast<std::size_t>(opened->second) + 1, '\0');
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) {
      if (bytes.size() > max_size) return sys_fail(file_larger_than_limit);
      bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(max_size + 1, bytes.size() * 2)));
    }
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return sys_fail(errno);
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > max_size) return sys_fail(file_larger_than_limit);
  bytes.resize(filled);
  return bytes;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    unmap();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() { unmap(); }

void MappedFile::drop_resident_pages() const {
  // A private read-only mapping has no changes to lose: dropping it only
  // unmaps the cached pages.
  if (data_ != nullptr && size_ != 0) (void)::madvise(const_cast<std::uint8_t*>(data_), size_, MADV_DONTNEED);
}

void MappedFile::unmap() {
  if (data_ != nullptr && size_ != 0) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

SysResult<MappedFile> map_regular_file(const fs::path& path, std::uint64_t max_size) {
  auto opened = open_regular(path, max_size);
  if (!opened) return sys_fail(opened.error());
  if (opened->second == 0) return MappedFile();
  const auto size = static_cast<std::size_t>(opened->second);
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, opened->first.get(), 0);
  if (data == MAP_FAILED) return sys_fail(errno);
  return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

SysStatus write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return sys_fail(errno);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace quillmere::platform
