/*
 * Renames an entry without ever replacing an existing target, through renameat2 where its
 * no-replace flag is accepted and otherwise through a hard link to the new name followed by
 * removing the old one.
 */
#include "platform/exclusive_rename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillmere::platform {

namespace {

SysStatus link_then_unlink(int from_fd, const char* from, int to_fd, const char* to) {
  struct stat st {};
  if (::fstatat(from_fd, from, &st, AT_SYMLINK_NOFOLLOW) != 0) return sys_fail(errno);
  // Folders can't be hard-linked, so they get an error of their own.
  if (S_ISDIR(st.st_mode)) return sys_fail(exclusive_folder_rename_unsupported);
  // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself.
  if (::linkat(from_fd, from, to_fd, to, 0) != 0) return sys_fail(errno);
  if (::unlinkat(from_fd, from, 0) != 0) {
    // Saved first, since removing the new link again may change errno.
    const int error_number = errno;
    (void)::unlinkat(to_fd, to, 0);
    return sys_fail(error_number);
  }
  return {};
}

SysStatus rename_exclusive_at(int from_fd, const char* from, int to_fd, const char* to) {
  if (::renameat2(from_fd, from, to_fd, to, RENAME_NOREPLACE) == 0) return {};
  // EINVAL is what a file system without the flag reports; other errors, such as EEXIST, are
  // final.
  if (errno != EINVAL) return sys_fail(errno);
  return link_then_unlink(from_fd, from, to_fd, to);
}

}  // namespace

SysStatus rename_exclusive(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (has_zero_byte(from) || has_zero_byte(to)) return sys_fail(path_has_zero_byte);
  return rename_exclusive_at(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str());
}

SysStatus rename_exclusive_in(int from_directory_fd, const std::string& from, int to_directory_fd,
                              const std::string& to) {
  if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos) {
    return sys_fail(path_has_zero_byte);
  }
  return rename_exclusive_at(from_directory_fd, from.c_str(), to_directory_fd, to.c_str());
}

}  // namespace quillmere::platform
