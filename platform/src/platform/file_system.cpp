/*
 * Wraps the file-system calls the engine needs: opening, creating, linking, removing, changing
 * metadata, reading, writing and flushing. Results come back as a status or a FileHandle, which
 * owns its descriptor and closes it when destroyed. Functions that take a folder descriptor
 * resolve names from that open folder, so a renamed parent path does not redirect them. Paths and
 * names are checked for zero bytes before they reach the system. A file made by create_unnamed_in
 * has no name until name_unnamed_file links it.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quillmere::platform {

namespace fs = std::filesystem;

// Closes the descriptor held so far, dropping any error, then takes over the other's. The self
// check matters: without it, assigning a handle to itself would close its own descriptor.
FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    (void)close();
    fd_ = other.release();
  }
  return *this;
}

FileHandle::~FileHandle() { (void)close(); }

// Passes ownership to the caller, who must close the descriptor; the handle is left at -1, so its
// destructor does nothing.
int FileHandle::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

SysStatus FileHandle::close() {
  if (fd_ < 0) return {};
  // The handle is emptied before the system call, so even a failed close is not repeated by the
  // destructor.
  const int fd = release();
  // Linux closes the descriptor even when close reports an error; retrying
  // could close an unrelated descriptor opened meanwhile.
  if (::close(fd) != 0 && errno != EINTR) return sys_fail(errno);
  return {};
}

namespace {

// Shared by the openers by path. Descriptors are close-on-exec from the start, so a program
// started at the same moment by another thread does not inherit them, and an open interrupted by a
// signal is tried again.
SysResult<FileHandle> open_path(const fs::path& path, int flags, mode_t mode = 0) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return sys_fail(errno);
  return FileHandle(fd);
}

// Reads errno, so the system call must be its direct argument, with nothing run in between.
SysStatus check(int rc) {
  if (rc != 0) return sys_fail(errno);
  return {};
}

}  // namespace

// O_NONBLOCK keeps the open itself from waiting when the name has become a
// named pipe or a device since it was checked; the caller's status check of
// the handle then refuses it. Reads of what is opened block as usual.
SysResult<FileHandle> open_for_reading(const fs::path& path) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; links
  // earlier in the path are still followed.
  auto handle = open_path(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
  if (!handle) return handle;
  if (::fcntl(handle->get(), F_SETFL, 0) != 0) return sys_fail(errno);
  return handle;
}

namespace {

// A regular file reads the same with O_NONBLOCK, so only anything else has
// the flag taken off again.
SysResult<OpenedFile> with_status(SysResult<FileHandle> handle) {
  if (!handle) return std::unexpected(handle.error());
  // The status is taken from the open descriptor, so it describes the very file that will be read,
  // even if the name now points elsewhere. On an early return the handle's destructor closes it.
  auto status = handle_status(handle->get());
  if (!status) return std::unexpected(status.error());
  if (!status->is_regular_file() && ::fcntl(handle->get(), F_SETFL, 0) != 0) return sys_fail(errno);
  return OpenedFile{std::move(*handle), *status};
}

}  // namespace

SysResult<OpenedFile> open_for_reading_with_status(const fs::path& path) {
  return with_status(open_path(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
}

SysResult<FileHandle> create_exclusive(const fs::path& path, mode_t mode) {
  // O_EXCL fails with EEXIST when anything has the name, even a dangling link.
  return open_path(path, O_WRONLY | O_CREAT | O_EXCL, mode);
}

SysResult<FileHandle> open_directory(const fs::path& path) {
  return open_path(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
}

SysResult<FileHandle> open_folder(const fs::path& path) {
  // Unlike open_directory, this follows a link in the last place. An empty path means the current
  // folder, which open itself would refuse.
  return open_path(path.empty() ? fs::path(".") : path, O_RDONLY | O_DIRECTORY);
}

SysStatus make_directory(const fs::path& path, mode_t mode) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  return check(::mkdir(path.c_str(), mode));
}

SysStatus make_symbolic_link(const fs::path& target, const fs::path& link) {
  if (has_zero_byte(target) || has_zero_byte(link)) return sys_fail(path_has_zero_byte);
  return check(::symlink(target.c_str(), link.c_str()));
}

SysResult<fs::path> read_symbolic_link(const fs::path& link) {
  if (has_zero_byte(link)) return sys_fail(path_has_zero_byte);
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return sys_fail(errno);
    // readlink neither ends the text with a zero byte nor says that it cut it, so a completely
    // filled buffer may be a shortened target. A 256-byte target fills the first buffer, is read
    // again with 512 and then accepted.
    if (static_cast<std::size_t>(n) < buffer.size()) return fs::path(std::string(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

SysStatus remove_file(const fs::path& path) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  return check(::unlink(path.c_str()));
}

SysStatus remove_empty_directory(const fs::path& path) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  return check(::rmdir(path.c_str()));
}

SysStatus remove_in_directory(int directory_fd, const std::string& name, bool directory) {
  if (name.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  // AT_REMOVEDIR gives rmdir's behaviour: a folder that is not empty is refused. Without the flag,
  // only entries other than folders can be removed.
  return check(::unlinkat(directory_fd, name.c_str(), directory ? AT_REMOVEDIR : 0));
}

SysStatus change_path_mode(const fs::path& path, mode_t mode) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  return check(::chmod(path.c_str(), mode));
}

SysStatus set_handle_owner(int fd, std::uint32_t owner, std::uint32_t group) {
  // Giving a file to another owner usually needs privilege, so EPERM leaves the owner as it is and
  // still succeeds. Success therefore does not prove that the owner changed.
  if (::fchown(fd, owner, group) != 0 && errno != EPERM) return sys_fail(errno);
  return {};
}

SysStatus set_handle_times(int fd, const FileTime& accessed, const FileTime& modified) {
  // futimens expects the access time first and the modification time second.
  const struct timespec times[2] = {{static_cast<time_t>(accessed.seconds), static_cast<long>(accessed.nanoseconds)},
                                    {static_cast<time_t>(modified.seconds), static_cast<long>(modified.nanoseconds)}};
  return check(::futimens(fd, times));
}

namespace {

// FAT, exFAT and NTFS volumes (and FUSE ones, which serve NTFS and exFAT
// disks) keep no Unix permission bits; Linux refuses a change there with
// EPERM where other systems let it pass and show the volume's own bits.
bool keeps_no_permission_bits(int fd) {
  struct statfs volume {};
  // When the volume's type cannot be learned, the answer is false, so set_handle_mode still
  // reports its EPERM.
  if (::fstatfs(fd, &volume) != 0) return false;
  switch (static_cast<unsigned long>(volume.f_type)) {
    case 0x4d44:      // vfat, msdos
    case 0x2011bab0:  // exfat
    case 0x5346544e:  // ntfs
    case 0x65735546:  // fuse
      return true;
    default: return false;
  }
}

}  // namespace

SysStatus set_handle_mode(int fd, std::uint32_t permission_bits) {
  // The mask lets a caller pass a full mode: 0100644 becomes 0644.
  if (::fchmod(fd, static_cast<mode_t>(permission_bits & 07777)) == 0) return {};
  // Saved now because the fstatfs call in the check below may change errno.
  const int error = errno;
  // A copy to a USB stick keeps what the stick can hold instead of failing.
  if (error == EPERM && keeps_no_permission_bits(fd)) return {};
  return sys_fail(error);
}

SysStatus make_directory_in(int directory_fd, const std::string& name, mode_t mode) {
  if (name.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  return check(::mkdirat(directory_fd, name.c_str(), mode));
}

namespace {

// The counterpart of open_path for a name in an open folder. O_NOFOLLOW is added for each caller,
// so a link as the last part is never followed.
SysResult<FileHandle> open_in(int directory_fd, const std::string& name, int flags, mode_t mode = 0) {
  if (name.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  int fd;
  do {
    fd = ::openat(directory_fd, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return sys_fail(errno);
  return FileHandle(fd);
}

}  // namespace

SysResult<FileHandle> open_directory_in(int directory_fd, const std::string& name) {
  return open_in(directory_fd, name, O_RDONLY | O_DIRECTORY);
}

// Opens a direct subfolder without leaving the given folder through a link, and with same_mount
// also without crossing onto another mount. openat2 has the kernel enforce this during the lookup;
// the fallback opens the name and compares the two statuses afterwards.
SysResult<FileHandle> open_folder_beneath(int directory_fd, const std::string& name, bool same_mount) {
  if (name.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  // Only a single name is accepted. The fallback's O_NOFOLLOW guards just the last part, so a name
  // with a slash could pass through a link on the way.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return sys_fail(EINVAL);
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | (same_mount ? RESOLVE_NO_XDEV : 0);
  long fd;
  // EAGAIN means a rename or mount change during the lookup kept the kernel from being sure the
  // path stayed beneath the folder; another try may succeed.
  do {
    fd = ::syscall(SYS_openat2, directory_fd, name.c_str(), &how, sizeof how);
  } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
  if (fd >= 0) return FileHandle(static_cast<int>(fd));
  if (errno != ENOSYS && errno != EPERM) return sys_fail(errno);
  // No openat2 (an older kernel, or a sandbox that refuses it).
  auto opened = open_in(directory_fd, name, O_RDONLY | O_DIRECTORY);
  if (!opened || !same_mount) return opened;
  auto folder = handle_status(directory_fd);
  auto inside = handle_status(opened->get());
  if (!folder || !inside) return sys_fail(folder ? inside.error() : folder.error());
  // EXDEV is also what openat2 gives for RESOLVE_NO_XDEV, so callers see the same error either
  // way.
  if (!inside->same_volume(*folder)) return sys_fail(EXDEV);
  return opened;
}

// Adding or removing entries needs both write and search permission. AT_EACCESS tests the
// effective ids, which the real operations use, instead of the real ones.
bool may_write_in(int directory_fd) { return ::faccessat(directory_fd, ".", W_OK | X_OK, AT_EACCESS) == 0; }

SysResult<OpenedFile> open_for_reading_in(int directory_fd, const std::string& name) {
  return with_status(open_in(directory_fd, name, O_RDONLY | O_NONBLOCK));
}

SysResult<FileHandle> create_exclusive_in(int directory_fd, const std::string& name, mode_t mode) {
  return open_in(directory_fd, name, O_WRONLY | O_CREAT | O_EXCL, mode);
}

SysResult<FileHandle> create_unnamed_in(int directory_fd, mode_t mode) {
  int fd;
  do {
    // O_TMPFILE makes a file with no name in the folder's file system; if it is never linked, it
    // disappears when its last descriptor closes.
    fd = ::openat(directory_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return sys_fail(errno);
  return FileHandle(fd);
}

SysStatus name_unnamed_file(int fd, int directory_fd, const std::string& name) {
  if (name.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  // Through /proc, linkat needs no privilege; AT_EMPTY_PATH is the way
  // where /proc is not mounted.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // The /proc entry is itself a link, so AT_SYMLINK_FOLLOW is needed to reach the file. linkat
  // never replaces: a name already taken gives EEXIST.
  if (::linkat(AT_FDCWD, self.c_str(), directory_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
  // ENOENT is what a missing /proc gives; other errors would not be cured by the second way.
  if (errno != ENOENT) return sys_fail(errno);
  return check(::linkat(fd, "", directory_fd, name.c_str(), AT_EMPTY_PATH));
}

SysStatus make_symbolic_link_in(const fs::path& target, int directory_fd, const std::string& name) {
  if (has_zero_byte(target) || name.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  return check(::symlinkat(target.c_str(), directory_fd, name.c_str()));
}

SysStatus change_mode_in(int directory_fd, const std::string& name, mode_t mode) {
  if (name.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  return check(::fchmodat(directory_fd, name.c_str(), mode, 0));
}

// Only starts writing the range's dirty pages and ignores the result. It does not flush metadata
// or the disk's cache, so lasting storage still needs sync_handle or sync_volume.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length) {
  (void)::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
}

// Answers by file system type from a fixed list; an unlisted type or a failed query gives false.
bool volume_flush_covers_every_file(int fd) {
  struct statfs volume {};
  if (::fstatfs(fd, &volume) != 0) return false;
  switch (static_cast<unsigned long>(volume.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x01021994:  // tmpfs
      return true;
    default: return false;
  }
}

SysStatus sync_volume(int fd) { return check(::syncfs(fd)); }

// True only when names differing in case are known to be different entries. Unlisted file systems
// and unexpected errors give false, while a listed one that does not support the flags query
// counts as exact.
bool folder_names_match_exactly(int directory_fd) {
  if (!volume_flush_covers_every_file(directory_fd)) return false;  // the same local file systems
  int flags = 0;
  if (::ioctl(directory_fd, FS_IOC_GETFLAGS, &flags) != 0) {
    // tmpfs answers only since it can fold case; XFS and Btrfs never fold.
    return errno == ENOTTY || errno == EINVAL || errno == EOPNOTSUPP;
  }
  return (flags & FS_CASEFOLD_FL) == 0;
}

SysStatus write_whole(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return sys_fail(errno);
    }
    // Without this, a write that takes nothing would loop forever.
    if (n == 0) return sys_fail(EIO);
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

SysResult<std::string> read_small_file(const fs::path& path, std::size_t limit) {
  auto handle = open_for_reading(path);
  if (!handle) return std::unexpected(handle.error());
  struct stat st {};
  if (::fstat(handle->get(), &st) != 0) return sys_fail(errno);
  if (!S_ISREG(st.st_mode)) return sys_fail(EINVAL);
  // Refuses an oversized file before reading it. The check after each append catches one that
  // grows: with limit 5000, a file that reported 100 bytes but now holds 6000 passes here and
  // fails once the content exceeds 5000.
  if (static_cast<std::uint64_t>(st.st_size) > limit) return sys_fail(EFBIG);
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(handle->get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return sys_fail(errno);
    }
    if (n == 0) return content;
    content.append(buffer, static_cast<std::size_t>(n));
    if (content.size() > limit) return sys_fail(EFBIG);
  }
}

// Waits until the file's data and metadata have been handed to the storage device, starting again
// when a signal interrupts it.
SysStatus sync_handle(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return check(rc);
}

}  // namespace quillmere::platform
