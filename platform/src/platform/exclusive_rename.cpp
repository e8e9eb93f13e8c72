#include "platform/exclusive_rename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillmere::platform {

namespace {

SysStatus link_then_unlink(const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return sys_fail(errno);
  if (S_ISDIR(st.st_mode)) return sys_fail(exclusive_folder_rename_unsupported);
  // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself.
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) return sys_fail(errno);
  if (::unlink(from.c_str()) != 0) {
    const int error_number = errno;
    (void)::unlink(to.c_str());
    return sys_fail(error_number);
  }
  return {};
}

}  // namespace

SysStatus rename_exclusive(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (has_zero_byte(from) || has_zero_byte(to)) return sys_fail(path_has_zero_byte);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL) return sys_fail(errno);
  return link_then_unlink(from, to);
}

}  // namespace quillmere::platform
