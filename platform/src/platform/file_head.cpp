/*
 * Opens a path without waiting, checks on the open descriptor that it is a regular file, then
 * reads until the bound or the end of the file.
 */
#include "platform/file_head.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillmere::platform {

SysResult<std::string> read_regular_file_head(const std::filesystem::path& path, std::size_t max_bytes) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return sys_fail(errno);
  struct stat info {};
  const int status = ::fstat(fd, &info);
  if (status != 0 || !S_ISREG(info.st_mode)) {
    // errno is saved before close, which may overwrite it.
    const int error = status != 0 ? errno : EINVAL;
    ::close(fd);
    return sys_fail(error);
  }
  ::fcntl(fd, F_SETFL, 0);
  std::string bytes;
  bytes.resize(max_bytes);
  std::size_t filled = 0;
  // One read may return less than asked, so only a zero result means the end of the file.
  while (filled < max_bytes) {
    const ssize_t got = ::read(fd, bytes.data() + filled, max_bytes - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return sys_fail(error);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(filled);
  return bytes;
}

}  // namespace quillmere::platform
