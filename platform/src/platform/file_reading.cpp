/*
 * Reads a whole regular file into memory under a size limit. Type and size are checked on the open
 * descriptor, and the size found there is only a first guess for the buffer.
 */
#include "platform/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace quillmere::platform {

SysResult<std::string> read_regular_file(const std::filesystem::path& path, std::size_t limit) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return sys_fail(errno);
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0) return sys_fail(errno);
  if (!S_ISREG(status.st_mode)) return sys_fail(EINVAL);
  if (static_cast<std::uint64_t>(status.st_size) > limit) return sys_fail(EFBIG);
  if (::fcntl(fd, F_SETFL, 0) != 0) return sys_fail(errno);

  std::string bytes;
  bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  // The file may grow or shrink while it is read: read to its end, within the limit.
  while (true) {
    if (filled == bytes.size()) {
      // A full buffer at the limit leaves open whether the file ends here, so one extra byte is
      // tried: none means it fits exactly.
      if (bytes.size() >= limit) {
        char probe;
        const ssize_t more = ::read(fd, &probe, 1);
        if (more < 0 && errno == EINTR) continue;
        if (more < 0) return sys_fail(errno);
        if (more > 0) return sys_fail(EFBIG);
        break;
      }
      // A 10-byte file with limit 100 fills its buffer, grows it to 100, reads zero bytes and is
      // trimmed back to 10.
      bytes.resize(std::min(limit, std::max<std::size_t>(bytes.size() * 2, 65536)));
    }
    const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return sys_fail(errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace quillmere::platform
