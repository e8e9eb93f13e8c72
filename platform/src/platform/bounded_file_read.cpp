/*
 * Opens the path, checks type and size on the descriptor, then reads until end of file, using the
 * reported size only as a first guess for the buffer.
 */
#include "platform/bounded_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/file_system.h"

namespace quillmere::platform {

SysResult<std::string> read_small_regular_file(const std::filesystem::path& path, std::size_t limit) {
  // c_str() would end at the zero byte and name a different path.
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return sys_fail(errno);
  FileHandle handle(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) return sys_fail(errno);
  if (!S_ISREG(status.st_mode)) return sys_fail(not_a_regular_file);
  if (static_cast<std::uint64_t>(status.st_size) > limit) return sys_fail(file_larger_than_limit);

  // One byte past the limit tells a file that grew since the status read.
  std::string content(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t filled = 0;
  while (true) {
    // Full before the end was seen. With a limit of 10000 and a reported size of 100, the buffer
    // grows from 101 to 4298 bytes; a full buffer of limit + 1 bytes already proves the file too
    // large.
    if (filled == content.size()) {
      if (content.size() > limit) break;
      content.resize(std::min(limit + 1, content.size() * 2 + 4096));
    }
    const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return sys_fail(errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > limit) return sys_fail(file_larger_than_limit);
  content.resize(filled);
  return content;
}

}  // namespace quillmere::platform
