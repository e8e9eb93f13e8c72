/*
 * Lists a folder in large batches and looks up the type, size and blocks of each entry relative to
 * the open folder. FolderSizeReader opens a folder, steps through its buffer with next(), and can
 * pass unread names to a SizedNameBatch with hand_off(). Reader and batches share the open folder
 * through a counted pointer and otherwise keep their own state without locks, so each of them
 * belongs to one thread at a time.
 */
#include "platform/folder_sizes.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quillmere::platform {
namespace {

// Enough for a few thousand entries per call; one buffer serves a whole walk.
constexpr std::size_t kBatchBytes = 256 << 10;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

// The record layout getdents64 writes: records vary in length, so the next one is found by adding
// d_reclen, and d_name ends with a zero byte.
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

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// One statx relative to the open folder, asking only for what a count needs.
SizedEntryStep size_entry(const OpenSizedFolder& folder, const char* name, SizedEntry& entry) {
  struct statx info {};
  if (::statx(folder.fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_SIZE | STATX_BLOCKS, &info) !=
      0) {
    return SizedEntryStep::Unreadable;
  }
  // The name is borrowed from the reader's buffer or the batch, not copied. An entry that was
  // unreadable returns earlier and leaves `entry` as it was.
  entry.name = name;
  entry.type = type_from_mode(info.stx_mode);
  entry.size = info.stx_size;
  entry.blocks = info.stx_blocks;
  entry.other_volume = false;
  if (entry.type == DirectoryEntryType::Directory) {
    // The mask tells whether the mount-root attribute is reported at all. The attribute also
    // catches a bind mount from the same device, which the comparison of device numbers would
    // miss.
    const bool mount_root =
        (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    entry.other_volume = mount_root || makedev(info.stx_dev_major, info.stx_dev_minor) != folder.device;
  }
  return SizedEntryStep::Entry;
}

}  // namespace

OpenSizedFolder::~OpenSizedFolder() { ::close(fd); }

SizedEntryStep SizedNameBatch::next(SizedEntry& entry) {
  if (!folder_ || offset_ >= names_.size()) return SizedEntryStep::End;
  const char* name = names_.c_str() + offset_;
  // Steps past the name and its zero byte: names "a" and "bc" fill 5 bytes, so the offset goes
  // from 0 to 2 to 5, which is the end.
  offset_ += std::strlen(name) + 1;
  return size_entry(*folder_, name, entry);
}

SysResult<int> open_folder_descriptor(const std::string& path) {
  if (path.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  if (path.empty()) return sys_fail(ENOENT);
  // PATH_MAX counts the ending zero byte, so a path of exactly that length already has to go part
  // by part.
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
      // The slash lies at most PATH_MAX - 1 bytes after `position`, so the part before it still
      // has room for its zero byte.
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
    // Saved before close(), which may change errno. The parent can be closed at once because the
    // new descriptor does not depend on it.
    const int error = errno;
    if (directory != AT_FDCWD) ::close(directory);
    if (fd < 0) return sys_fail(error);
    directory = fd;
    // The slashes after the part are skipped as well: a part beginning with one would make openat
    // start from the root again.
    position += take;
    while (position < path.size() && path[position] == '/') ++position;
    if (position >= path.size()) return directory;
  }
}

FolderSizeReader::FolderSizeReader() : buffer_(std::make_unique_for_overwrite<std::byte[]>(kBatchBytes)) {}

FolderSizeReader::~FolderSizeReader() { close(); }

void FolderSizeReader::close() {
  // Lets go of this reader's share only; the descriptor stays open while a batch still holds the
  // folder.
  folder_.reset();
  filled_ = offset_ = 0;
  at_end_ = true;
}

// A walk mostly goes from a folder into one of its own sub-folders: that one
// is opened by name relative to the folder just read, which keeps a deep
// chain from costing a lookup of its whole path at every level.
std::optional<SysResult<int>> FolderSizeReader::open_as_child(const std::string& path) const {
  // No value means the path is not a direct child and must be opened in full, while an error is
  // final and not retried. After "/a/b", the path "/a/b/c" is opened as "c", but "/a/bc" and
  // "/a/b/c/d" give no value.
  if (!folder_ || folder_->path.empty() || !path.starts_with(folder_->path)) return std::nullopt;
  std::string_view rest = std::string_view(path).substr(folder_->path.size());
  if (folder_->path.back() != '/') {
    if (!rest.starts_with('/')) return std::nullopt;
    rest.remove_prefix(1);
  }
  if (rest.empty() || rest.find('/') != std::string_view::npos || rest == "." || rest == "..") return std::nullopt;
  // The entry was seen as a folder: one replaced by a link since is not followed.
  const int fd = ::openat(folder_->fd, std::string(rest).c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) return SysResult<int>(sys_fail(errno));
  return SysResult<int>(fd);
}

SysStatus FolderSizeReader::open(const std::string& folder) {
  if (folder.find('\0') != std::string::npos) return sys_fail(path_has_zero_byte);
  // This must come before close(), since opening a child needs the previous folder's descriptor.
  // If opening fails, the reader is left closed and next() gives End.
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
  folder_ = std::make_shared<const OpenSizedFolder>(*fd, own.st_dev, folder);
  at_end_ = false;
  return {};
}

SizedEntryStep FolderSizeReader::next(SizedEntry& entry) {
  while (true) {
    if (offset_ >= filled_) {
      if (at_end_ || !folder_) return SizedEntryStep::End;
      const long read = ::syscall(SYS_getdents64, folder_->fd, buffer_.get(), kBatchBytes);
      if (read <= 0) {
        // A failed read ends the folder just as its real end does, and later calls keep giving End
        // without asking the kernel again.
        at_end_ = true;
        return SizedEntryStep::End;
      }
      filled_ = static_cast<std::size_t>(read);
      offset_ = 0;
    }
    const auto* record = reinterpret_cast<const LinuxDirent64*>(buffer_.get() + offset_);
    offset_ += record->d_reclen;
    if (is_dot_or_dot_dot(record->d_name)) continue;
    return size_entry(*folder_, record->d_name, entry);
  }
}

std::size_t FolderSizeReader::hand_off(std::size_t most, SizedNameBatch& batch) {
  // Whatever the batch held before is dropped, even when nothing is taken.
  batch = SizedNameBatch();
  if (!folder_) return 0;
  batch.folder_ = folder_;
  std::size_t taken = 0;
  while (taken < most && offset_ < filled_) {
    const auto* record = reinterpret_cast<const LinuxDirent64*>(buffer_.get() + offset_);
    // With ".", "a", "b" and "c" in the buffer and `most` at 5, this takes "a" and "b" and returns
    // 2; "c" is left, and the dot entry is not counted.
    if (offset_ + record->d_reclen >= filled_) break;  // the last one stays for next()
    offset_ += record->d_reclen;
    if (is_dot_or_dot_dot(record->d_name)) continue;
    // The names are copied because the next getdents64 call overwrites the buffer while another
    // thread may still be reading the batch.
    batch.names_.append(record->d_name, std::strlen(record->d_name) + 1);
    ++taken;
  }
  return taken;
}

}  // namespace quillmere::platform
