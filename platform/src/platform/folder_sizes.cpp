#include "platform/folder_sizes.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quillmere::platform {
namespace {

// Enough for a few thousand entries per call; one buffer serves a whole walk.
constexpr std::size_t kBatchBytes = 256 << 10;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

DirectoryEntryType type_from_mode(unsigned mode) {
  if (S_ISDIR(mode)) return DirectoryEntryType::Directory;
  if (S_ISREG(mode)) return DirectoryEntryType::Regular;
  if (S_ISLNK(mode)) return DirectoryEntryType::SymbolicLink;
  return DirectoryEntryType::Other;
}

}  // namespace

SysResult<int> open_folder_descriptor(const std::string& path) {
  if (path.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  if (path.empty()) return sys_fail(ENOENT);
  if (path.size() < PATH_MAX) {
    const int fd = ::open(path.c_str(), kFolderFlags);
    if (fd < 0) return sys_fail(errno);
    return fd;
  }
  int directory = AT_FDCWD;
  std::size_t position = 0;
  while (true) {
    const std::size_t remaining = path.size() - position;
    std::size_t take = remaining;
    if (remaining >= PATH_MAX) {
      const std::size_t slash = path.rfind('/', position + PATH_MAX - 1);
      // A single name longer than the limit cannot be opened at all.
      if (slash == std::string::npos || slash <= position) {
        if (directory != AT_FDCWD) ::close(directory);
        return sys_fail(ENAMETOOLONG);
      }
      take = slash - position;
    }
    const std::string part = path.substr(position, take);
    const int fd = ::openat(directory, part.c_str(), kFolderFlags);
    const int error = errno;
    if (directory != AT_FDCWD) ::close(directory);
    if (fd < 0) return sys_fail(error);
    directory = fd;
    position += take;
    while (position < path.size() && path[position] == '/') ++position;
    if (position >= path.size()) return directory;
  }
}

FolderSizeReader::FolderSizeReader() : buffer_(std::make_unique_for_overwrite<std::byte[]>(kBatchBytes)) {}

FolderSizeReader::~FolderSizeReader() { close(); }

void FolderSizeReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
  filled_ = offset_ = 0;
  at_end_ = true;
}

// A walk mostly goes from a folder into one of its own sub-folders: that one
// is opened by name relative to the folder just read, which keeps a deep
// chain from costing a lookup of its whole path at every level.
std::optional<SysResult<int>> FolderSizeReader::open_as_child(const std::string& path) const {
  if (fd_ < 0 || path_.empty() || !path.starts_with(path_)) return std::nullopt;
  std::string_view rest = std::string_view(path).substr(path_.size());
  if (path_.back() != '/') {
    if (!rest.starts_with('/')) return std::nullopt;
    rest.remove_prefix(1);
  }
  if (rest.empty() || rest.find('/') != std::string_view::npos || rest == "." || rest == "..") return std::nullopt;
  // The entry was seen as a folder: one replaced by a link since is not followed.
  const int fd = ::openat(fd_, std::string(rest).c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) return SysResult<int>(sys_fail(errno));
  return SysResult<int>(fd);
}

SysStatus FolderSizeReader::open(const std::string& folder) {
  if (folder.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  auto child = open_as_child(folder);
  auto fd = child ? *child : open_folder_descriptor(folder);
  close();
  if (!fd) return sys_fail(fd.error());
  struct stat own {};
  if (::fstat(*fd, &own) != 0) {
    const int error = errno;
    ::close(*fd);
    return sys_fail(error);
  }
  fd_ = *fd;
  path_ = folder;
  device_ = own.st_dev;
  at_end_ = false;
  return {};
}

SizedEntryStep FolderSizeReader::next(SizedEntry& entry) {
  while (true) {
    if (offset_ >= filled_) {
      if (at_end_ || fd_ < 0) return SizedEntryStep::End;
      const long read = ::syscall(SYS_getdents64, fd_, buffer_.get(), kBatchBytes);
      if (read <= 0) {
        at_end_ = true;
        return SizedEntryStep::End;
      }
      filled_ = static_cast<std::size_t>(read);
      offset_ = 0;
    }
    const auto* record = reinterpret_cast<const LinuxDirent64*>(buffer_.get() + offset_);
    offset_ += record->d_reclen;
    const char* name = record->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;

    struct statx info {};
    if (::statx(fd_, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE | STATX_BLOCKS, &info) != 0) {
      return SizedEntryStep::Unreadable;
    }
    entry.name = name;
    entry.type = type_from_mode(info.stx_mode);
    entry.size = info.stx_size;
    entry.blocks = info.stx_blocks;
    entry.other_volume = false;
    if (entry.type == DirectoryEntryType::Directory) {
      const bool mount_root =
          (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
      entry.other_volume = mount_root || makedev(info.stx_dev_major, info.stx_dev_minor) != device_;
    }
    return SizedEntryStep::Entry;
  }
}

}  // namespace quillmere::platform
