#include "platform/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillmere::platform {

namespace {

FileStatus from_stat(const struct stat& st) {
  FileStatus out;
  out.device = st.st_dev;
  out.inode = st.st_ino;
  out.mode = st.st_mode;
  out.size = st.st_size < 0 ? 0 : static_cast<std::uint64_t>(st.st_size);
  out.owner = st.st_uid;
  out.group = st.st_gid;
  out.accessed = {st.st_atim.tv_sec, st.st_atim.tv_nsec};
  out.modified = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  out.changed = {st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  return out;
}

}  // namespace

std::uint32_t FileStatus::file_type() const { return mode & S_IFMT; }
std::uint32_t FileStatus::permission_bits() const { return mode & 07777; }
bool FileStatus::is_directory() const { return S_ISDIR(mode); }
bool FileStatus::is_regular_file() const { return S_ISREG(mode); }
bool FileStatus::is_symbolic_link() const { return S_ISLNK(mode); }
bool FileStatus::same_identity(const FileStatus& other) const {
  return device == other.device && inode == other.inode && file_type() == other.file_type();
}

SysResult<FileStatus> link_status(const std::filesystem::path& path) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return sys_fail(errno);
  return from_stat(st);
}

SysResult<FileStatus> followed_status(const std::filesystem::path& path) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return sys_fail(errno);
  return from_stat(st);
}

SysResult<FileStatus> handle_status(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return sys_fail(errno);
  return from_stat(st);
}

SysResult<FileStatus> status_in_directory(int directory_fd, const std::string& name) {
  if (name.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  struct stat st {};
  if (::fstatat(directory_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return sys_fail(errno);
  return from_stat(st);
}

std::uint32_t real_user_id() { return ::getuid(); }

}  // namespace quillmere::platform
