/*
 * Turns statx answers into FileStatus records and compares them. Lookups by path, by descriptor
 * and by name in a folder differ only in the arguments and flags they hand to status_at, which
 * makes the one system call.
 */
#include "platform/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace quillmere::platform {

namespace {

// statx gives what lstat and fstat give, and also the mount.
constexpr unsigned status_mask = STATX_BASIC_STATS | STATX_MNT_ID;

FileStatus from_statx(const struct statx& st) {
  FileStatus out;
  out.device = makedev(st.stx_dev_major, st.stx_dev_minor);
  // Without the mask bit the kernel did not fill the mount, so it stays 0, which same_volume reads
  // as unknown.
  if (st.stx_mask & STATX_MNT_ID) out.mount_id = st.stx_mnt_id;
  out.inode = st.stx_ino;
  out.mode = st.stx_mode;
  out.size = st.stx_size;
  out.owner = st.stx_uid;
  out.group = st.stx_gid;
  out.accessed = {st.stx_atime.tv_sec, st.stx_atime.tv_nsec};
  out.modified = {st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec};
  out.changed = {st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec};
  return out;
}

SysResult<FileStatus> status_at(int directory_fd, const char* name, int flags) {
  struct statx st {};
  // AT_NO_AUTOMOUNT keeps a mere status question from mounting an automount point.
  if (::statx(directory_fd, name, flags | AT_NO_AUTOMOUNT, status_mask, &st) != 0) return sys_fail(errno);
  return from_statx(st);
}

}  // namespace

std::uint32_t FileStatus::file_type() const { return mode & S_IFMT; }
// For mode 0104755 this gives 04755, and file_type gives 0100000.
std::uint32_t FileStatus::permission_bits() const { return mode & 07777; }
bool FileStatus::is_directory() const { return S_ISDIR(mode); }
bool FileStatus::is_regular_file() const { return S_ISREG(mode); }
bool FileStatus::is_symbolic_link() const { return S_ISLNK(mode); }
bool FileStatus::same_identity(const FileStatus& other) const {
  return device == other.device && inode == other.inode && file_type() == other.file_type();
}
// With equal devices, mounts 21 and 34 are different volumes, while 21 and 0 count as the same
// because one is unknown.
bool FileStatus::same_volume(const FileStatus& other) const {
  return device == other.device && (mount_id == 0 || other.mount_id == 0 || mount_id == other.mount_id);
}

SysResult<FileStatus> link_status(const std::filesystem::path& path) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  return status_at(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW);
}

SysResult<FileStatus> followed_status(const std::filesystem::path& path) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  return status_at(AT_FDCWD, path.c_str(), 0);
}

// The empty name with AT_EMPTY_PATH asks about the descriptor itself, so a rename of the file
// cannot change which one is described.
SysResult<FileStatus> handle_status(int fd) { return status_at(fd, "", AT_EMPTY_PATH); }

SysResult<FileStatus> status_in_directory(int directory_fd, const std::string& name) {
  if (name.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  return status_at(directory_fd, name.c_str(), AT_SYMLINK_NOFOLLOW);
}

std::uint32_t real_user_id() { return ::getuid(); }

}  // namespace quillmere::platform
