/*
 * Lists folders through getdents64 and reads metadata relative to the folder's open descriptor. A
 * reader owns one descriptor and one buffer: next_view refills the buffer when its records are
 * used up and hands out names that point into it, and next copies them. Type and metadata queries
 * go through the same descriptor, so they reach the same folder even after it has been renamed.
 * Errors are returned as errno values.
 */
#include "platform/directory_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/file_birth_time.h"

namespace quillmere::platform {

namespace {

// Large enough that a folder of 100,000 entries takes a handful of calls.
constexpr std::size_t kBatchBytes = 1 << 20;

// The layout in which the kernel writes its records. The name has no fixed length, so the distance
// to the next record comes from d_reclen and not from the size of this struct.
struct LinuxDirent64 {
  std::uint64_t d_ino;
  std::int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

DirectoryEntryType type_from_dirent(unsigned char type) {
  switch (type) {
    case DT_DIR: return DirectoryEntryType::Directory;
    case DT_REG: return DirectoryEntryType::Regular;
    case DT_LNK: return DirectoryEntryType::SymbolicLink;
    // Some file systems don't report a type. Unknown is kept apart from Other so that type_of
    // knows it has to ask with statx.
    case DT_UNKNOWN: return DirectoryEntryType::Unknown;
    default: return DirectoryEntryType::Other;
  }
}

DirectoryEntryType type_from_mode(unsigned mode) {
  if (S_ISDIR(mode)) return DirectoryEntryType::Directory;
  if (S_ISREG(mode)) return DirectoryEntryType::Regular;
  if (S_ISLNK(mode)) return DirectoryEntryType::SymbolicLink;
  return DirectoryEntryType::Other;
}

SystemTime time_from_statx(const struct statx_timestamp& stamp) {
  // Both parts are added as nanoseconds before the cast. Times before 1970 work too: -1 s and
  // 500000000 ns give half a second before the epoch.
  return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::seconds(stamp.tv_sec) +
                                                                     std::chrono::nanoseconds(stamp.tv_nsec)));
}

constexpr unsigned kMetadataMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME;

std::expected<EntryMetadata, int> statx_metadata(int dirfd, const char* name, int flags) {
  struct statx info {};
  // AT_NO_AUTOMOUNT keeps a mere look at an entry from mounting a file system.
  if (::statx(dirfd, name, flags | AT_NO_AUTOMOUNT, kMetadataMask, &info) != 0) return std::unexpected(errno);
  EntryMetadata metadata;
  metadata.type = type_from_mode(info.stx_mode);
  metadata.size = info.stx_size;
  // The kernel marks in stx_mask which fields it filled. A time it did not supply stays empty
  // instead of showing up as 1970.
  if (info.stx_mask & STATX_MTIME) metadata.modified = time_from_statx(info.stx_mtime);
  if (statx_birth_time_kept(info)) metadata.created = time_from_statx(info.stx_btime);
  if (info.stx_mask & STATX_ATIME) metadata.accessed = time_from_statx(info.stx_atime);
  return metadata;
}

}  // namespace

struct DirectoryReader::Buffer {
  // Not zeroed: getdents64 fills what is read, and a walk opens thousands of folders.
  std::unique_ptr<std::byte[]> bytes = std::make_unique_for_overwrite<std::byte[]>(kBatchBytes);
  // Records from offset up to filled are still to be handed out; when the two meet, the next call
  // reads a new batch.
  std::size_t filled = 0;
  std::size_t offset = 0;
  bool at_end = false;
};

// Takes ownership of the descriptor, which the destructor closes.
DirectoryReader::DirectoryReader(int fd) : fd_(fd), buffer_(std::make_unique<Buffer>()) {}

DirectoryReader::DirectoryReader(DirectoryReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), buffer_(std::move(other.buffer_)) {}

DirectoryReader& DirectoryReader::operator=(DirectoryReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

DirectoryReader::~DirectoryReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<DirectoryReader, int> DirectoryReader::open(const std::filesystem::path& folder) {
  const std::string& native = folder.native();
  // The system call would stop at the zero byte and open a different, shorter path.
  if (native.find('\0') != std::string::npos) return std::unexpected(EINVAL);
  // An empty path means the current folder. O_DIRECTORY makes anything but a folder fail here and
  // not at the first read.
  int fd = ::open(native.empty() ? "." : native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  return DirectoryReader(fd);
}

std::expected<DirectoryReader, int> DirectoryReader::open_in(int directory_fd, const std::string& name) {
  if (name.find('\0') != std::string::npos) return std::unexpected(EINVAL);
  // O_NOFOLLOW guards the last part of a path only, so the name should be a single entry without
  // slashes.
  int fd = ::openat(directory_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  return DirectoryReader(fd);
}

std::expected<DirectoryReader, int> DirectoryReader::open_child(const std::string& name) const {
  return open_in(fd_, name);
}

std::expected<DirectoryReader, int> DirectoryReader::reopen() const {
  // Opening "." gives a separate read position that starts at the first entry; a duplicated
  // descriptor would share its position with this one.
  int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  return DirectoryReader(fd);
}

std::optional<std::expected<RawDirectoryEntry, int>> DirectoryReader::next() {
  std::optional<std::expected<DirectoryEntryView, int>> view = next_view();
  if (!view) return std::nullopt;
  if (!*view) return std::unexpected(view->error());
  return RawDirectoryEntry{std::string((*view)->name), (*view)->type};
}

std::optional<std::expected<DirectoryEntryView, int>> DirectoryReader::next_view() {
  Buffer& buffer = *buffer_;
  while (true) {
    // Refilling overwrites the buffer, which is what ends the life of names handed out earlier.
    if (buffer.offset >= buffer.filled) {
      if (buffer.at_end) return std::nullopt;
      long read = ::syscall(SYS_getdents64, fd_, buffer.bytes.get(), kBatchBytes);
      if (read < 0) {
        // The error is reported once, and the next call then says the folder is at its end, so a
        // loop that carries on after errors still finishes.
        buffer.at_end = true;
        return std::unexpected(errno);
      }
      if (read == 0) {
        buffer.at_end = true;
        return std::nullopt;
      }
      buffer.filled = static_cast<std::size_t>(read);
      buffer.offset = 0;
    }
    auto* record = reinterpret_cast<const LinuxDirent64*>(buffer.bytes.get() + buffer.offset);
    // Advanced before the name is checked, so that skipping "." or ".." can't loop on the same
    // record. The record of "." has 19 bytes of header and 2 of name, padded to 24, so the offset
    // goes from 0 to 24.
    buffer.offset += record->d_reclen;
    const char* name = record->d_name;
    // Compares whole names: ".config" and "..." are ordinary entries and are kept.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    return DirectoryEntryView{std::string_view(name), type_from_dirent(record->d_type)};
  }
}

std::expected<EntryMetadata, int> DirectoryReader::metadata_of(const std::string& name) const {
  return statx_metadata(fd_, name.c_str(), AT_SYMLINK_NOFOLLOW);
}

std::expected<FileStatus, int> DirectoryReader::status_of(const std::string& name) const {
  return status_in_directory(fd_, name);
}

std::expected<DirectoryEntryType, int> DirectoryReader::type_of(const RawDirectoryEntry& entry) const {
  // The view borrows the entry's string, which ends in a NUL as the overload for views needs.
  return type_of(DirectoryEntryView{entry.name, entry.type});
}

std::expected<EntryMetadata, int> DirectoryReader::metadata_of(const DirectoryEntryView& entry) const {
  // The name is followed by a NUL in the reader's buffer (or in the string it came from).
  return statx_metadata(fd_, entry.name.data(), AT_SYMLINK_NOFOLLOW);
}

std::expected<DirectoryEntryType, int> DirectoryReader::type_of(const DirectoryEntryView& entry) const {
  // Usually answers without a system call, which matters in large folders.
  if (entry.type != DirectoryEntryType::Unknown) return entry.type;
  struct statx info {};
  // The name is passed as a C string, so a view cut out of a longer text would be read past its
  // end.
  if (::statx(fd_, entry.name.data(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &info) != 0) {
    return std::unexpected(errno);
  }
  return type_from_mode(info.stx_mode);
}

std::expected<EntryMetadata, int> read_path_metadata(const std::filesystem::path& path, bool follow_links) {
  const std::string& native = path.native();
  if (native.find('\0') != std::string::npos) return std::unexpected(EINVAL);
  // Relative paths start from the current folder. An empty path fails with ENOENT here, while
  // open() takes it as the current folder.
  return statx_metadata(AT_FDCWD, native.empty() ? "" : native.c_str(), follow_links ? 0 : AT_SYMLINK_NOFOLLOW);
}

}  // namespace quillmere::platform
