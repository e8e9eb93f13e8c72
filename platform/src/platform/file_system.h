#pragma once
// Thin, errno-reporting wrappers of the file-system calls the copy, move and
// delete engine makes. Every path is checked for a zero byte first, since a
// system call would otherwise act on a shorter path than the one given.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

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
// Write-only, created here and now: fails with EEXIST when anything is there.
SysResult<FileHandle> create_exclusive(const std::filesystem::path& path, mode_t mode);
// A directory opened for reading, refusing a symbolic link.
SysResult<FileHandle> open_directory(const std::filesystem::path& path);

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

}  // namespace quillmere::platform
