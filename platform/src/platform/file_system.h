#pragma once
// Thin, errno-reporting wrappers of the file-system calls the copy, move and
// delete engine makes. Every path is checked for a zero byte first, since a
// system call would otherwise act on a shorter path than the one given.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_status.h"
#include "platform/system_result.h"

namespace quillmere::platform {

// An open file descriptor, closed when dropped. close() reports the error
// that a drop would swallow (a late write error on some file systems).
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  int get() const { return fd_; }
  int release();
  SysStatus close();

 private:
  int fd_ = -1;
};

// Read-only, refusing a symbolic link in the last component. Opening never
// waits (a named pipe without a writer); the caller checks the type.
SysResult<FileHandle> open_for_reading(const std::filesystem::path& path);
// The same, with the status of what was opened, read from the handle.
struct OpenedFile {
  FileHandle handle;
  FileStatus status;
};
SysResult<OpenedFile> open_for_reading_with_status(const std::filesystem::path& path);
// Write-only, created here and now: fails with EEXIST when anything is there.
SysResult<FileHandle> create_exclusive(const std::filesystem::path& path, mode_t mode);
// A directory opened for reading, refusing a symbolic link.
SysResult<FileHandle> open_directory(const std::filesystem::path& path);
// A folder opened for reading through any links: the folder a user chose.
SysResult<FileHandle> open_folder(const std::filesystem::path& path);

// mkdir without creating parents; EEXIST when anything is there.
SysStatus make_directory(const std::filesystem::path& path, mode_t mode);
SysStatus make_symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link);
SysResult<std::filesystem::path> read_symbolic_link(const std::filesystem::path& link);
SysStatus remove_file(const std::filesystem::path& path);             // unlink
SysStatus remove_empty_directory(const std::filesystem::path& path);  // rmdir
// unlinkat of `name` inside an open directory: an empty directory when
// `directory` is true, else anything but a directory.
SysStatus remove_in_directory(int directory_fd, const std::string& name, bool directory);
SysStatus change_path_mode(const std::filesystem::path& path, mode_t mode);

// Metadata of an open destination. Ownership changes that the process may
// not make (EPERM) are skipped, as an ordinary user's copy keeps its owner.
SysStatus set_handle_owner(int fd, std::uint32_t owner, std::uint32_t group);
SysStatus set_handle_times(int fd, const FileTime& accessed, const FileTime& modified);
SysStatus set_handle_mode(int fd, std::uint32_t permission_bits);

// Forces the file's data and metadata to stable storage (fsync).
SysStatus sync_handle(int fd);

// Writes all of `data` at the file's position.
SysStatus write_whole(int fd, std::string_view data);
// The whole content of a regular file, never through a symbolic link; EFBIG
// when it holds more than `limit` bytes.
SysResult<std::string> read_small_file(const std::filesystem::path& path, std::size_t limit);

// Items made inside an open folder: nothing on the way to the folder is
// looked up again, and a symbolic link put in place of the name is never
// followed (O_NOFOLLOW), so nothing lands outside the folder.
// mkdirat; EEXIST when anything is there.
SysStatus make_directory_in(int directory_fd, const std::string& name, mode_t mode);
// A sub-folder of an open folder, refusing a symbolic link.
SysResult<FileHandle> open_directory_in(int directory_fd, const std::string& name);
// A sub-folder of an open folder by one name, as a walk from a trusted
// folder opens it: never through a symbolic link (ELOOP), never outside the
// open folder, and with `same_mount` never onto another mount (EXDEV).
// openat2 with RESOLVE_NO_SYMLINKS and RESOLVE_BENEATH (RESOLVE_NO_XDEV);
// where the kernel has no openat2, openat with O_NOFOLLOW and the mount of
// the folder opened compared.
SysResult<FileHandle> open_folder_beneath(int directory_fd, const std::string& name, bool same_mount);
// Whether this process may create and remove names in the open folder
// (write and search permission, by the effective ids; a read-only mount
// says no).
bool may_write_in(int directory_fd);
// Read-only with its status, as open_for_reading_with_status, refusing a
// symbolic link.
SysResult<OpenedFile> open_for_reading_in(int directory_fd, const std::string& name);
// Write-only, created here and now (O_CREAT|O_EXCL|O_NOFOLLOW).
SysResult<FileHandle> create_exclusive_in(int directory_fd, const std::string& name, mode_t mode);
// A regular file in the open folder that has no name yet (O_TMPFILE, opened
// for writing) and vanishes when closed without one. EOPNOTSUPP, EISDIR or
// EINVAL where the file system cannot make one.
SysResult<FileHandle> create_unnamed_in(int directory_fd, mode_t mode);
// Gives a file made by create_unnamed_in its name in the open folder
// (linkat); EEXIST when anything is there, nothing is replaced.
SysStatus name_unnamed_file(int fd, int directory_fd, const std::string& name);
SysStatus make_symbolic_link_in(const std::filesystem::path& target, int directory_fd, const std::string& name);
// fchmodat of an entry that is not a link (links carry no mode on Linux).
SysStatus change_mode_in(int directory_fd, const std::string& name, mode_t mode);

// Starts writing the given range of an open file back to its disk without
// waiting for it (sync_file_range with SYNC_FILE_RANGE_WRITE), so that a
// later flush finds little left to do. A file system that cannot is skipped.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length);

// Whether one flush of the whole volume (syncfs) makes every file written on
// it durable and reports every write error since `fd` was opened: true for
// the local disk file systems that implement it (ext2/3/4, XFS, Btrfs, F2FS)
// and for tmpfs, which has no disk. Elsewhere each file is flushed.
bool volume_flush_covers_every_file(int fd);
// syncfs of the volume that holds the open `fd`.
SysStatus sync_volume(int fd);

// Whether a name in the open folder is found only by its exact bytes, so
// that a name missing from a listing of the folder is missing for a status
// read too: true on the case-sensitive local file systems (ext2/3/4, XFS,
// Btrfs, F2FS, tmpfs) unless the folder folds case (FS_CASEFOLD_FL).
bool folder_names_match_exactly(int directory_fd);

}  // namespace quillmere::platform
