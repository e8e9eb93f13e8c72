#pragma once
// The status record of a file-system entry (lstat/fstat) in a form the core
// can compare: identity, type, size and times.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/system_result.h"

namespace quillmere::platform {

struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  bool operator==(const FileTime&) const = default;
};

struct FileStatus {
  std::uint64_t device = 0;
  // The mount the entry belongs to (0 where the kernel does not say). A bind
  // mount of a folder of the same file system shares the device number but
  // not the mount.
  std::uint64_t mount_id = 0;
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;  // file type and permission bits
  std::uint64_t size = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  FileTime accessed;
  FileTime modified;
  FileTime changed;

  std::uint32_t file_type() const;
  std::uint32_t permission_bits() const;  // including set-id and sticky bits
  bool is_directory() const;
  bool is_regular_file() const;
  bool is_symbolic_link() const;
  // Same device, inode and file type.
  bool same_identity(const FileStatus& other) const;
  // On the same mounted volume: same device and, where both are known, the
  // same mount.
  bool same_volume(const FileStatus& other) const;

  bool operator==(const FileStatus&) const = default;
};

// Status of the entry itself (a link is not followed).
SysResult<FileStatus> link_status(const std::filesystem::path& path);
// Status of what the path names, links followed.
SysResult<FileStatus> followed_status(const std::filesystem::path& path);
SysResult<FileStatus> handle_status(int fd);
// Status of the entry `name` inside an open directory (a link is not
// followed); nothing on the way to the directory is looked up again.
SysResult<FileStatus> status_in_directory(int directory_fd, const std::string& name);

// The decimal real user id names the per-user trash folder of a volume.
std::uint32_t real_user_id();

}  // namespace quillmere::platform
