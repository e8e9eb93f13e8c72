#pragma once
// Reading a folder the fast way: one descriptor, large getdents64 batches, and
// statx relative to the folder's descriptor for the entries that need
// metadata. Results carry a bare errno; the callers turn it into their own
// error values.
//
//   auto reader = DirectoryReader::open(folder);
//   while (auto item = reader->next()) { if (!*item) return error(item->error()); use((*item)->name); }

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_status.h"

namespace quillmere::platform {

enum class DirectoryEntryType : std::uint8_t { Unknown, Directory, Regular, SymbolicLink, Other };

struct RawDirectoryEntry {
  std::string name;  // the directory entry's own bytes; never "." or ".."
  DirectoryEntryType type = DirectoryEntryType::Unknown;
};

// The same as the reader holds it: the name's bytes lie in the reader's own
// buffer, followed by a NUL, and stay valid until the next call to the reader.
struct DirectoryEntryView {
  std::string_view name;
  DirectoryEntryType type = DirectoryEntryType::Unknown;
};

using SystemTime = std::chrono::system_clock::time_point;

// The metadata of one entry, read without following a symbolic link.
struct EntryMetadata {
  DirectoryEntryType type = DirectoryEntryType::Unknown;
  std::uint64_t size = 0;
  std::optional<SystemTime> modified;
  std::optional<SystemTime> created;  // birth time, where the file system keeps it
  std::optional<SystemTime> accessed;
};

class DirectoryReader {
 public:
  static std::expected<DirectoryReader, int> open(const std::filesystem::path& folder);
  // The sub-folder `name` of an open folder, never through a symbolic link.
  static std::expected<DirectoryReader, int> open_in(int directory_fd, const std::string& name);
  // The sub-folder `name` of this folder, opened through this folder's own
  // descriptor (nothing above it is looked up again) and never through a
  // symbolic link.
  std::expected<DirectoryReader, int> open_child(const std::string& name) const;
  // The same folder on a descriptor of its own (opened through this one, so
  // it is the same folder even if its path has changed since). Threads that
  // each read through their own descriptor do not contend for one.
  std::expected<DirectoryReader, int> reopen() const;

  DirectoryReader(DirectoryReader&&) noexcept;
  DirectoryReader& operator=(DirectoryReader&&) noexcept;
  ~DirectoryReader();

  // The next entry, an errno when reading fails, or nothing at the end.
  std::optional<std::expected<RawDirectoryEntry, int>> next();
  // The same without a copy of the name, for readers of large folders.
  std::optional<std::expected<DirectoryEntryView, int>> next_view();

  // Metadata of an entry of this folder, links not followed.
  std::expected<EntryMetadata, int> metadata_of(const std::string& name) const;
  // The full status of an entry of this folder, links not followed.
  std::expected<FileStatus, int> status_of(const std::string& name) const;
  // The entry's type: the one the reader reported, else a status read that
  // does not follow links.
  std::expected<DirectoryEntryType, int> type_of(const RawDirectoryEntry& entry) const;
  std::expected<EntryMetadata, int> metadata_of(const DirectoryEntryView& entry) const;
  std::expected<DirectoryEntryType, int> type_of(const DirectoryEntryView& entry) const;

 private:
  explicit DirectoryReader(int fd);
  struct Buffer;
  int fd_ = -1;
  std::unique_ptr<Buffer> buffer_;
};

// Metadata of any path: links followed when `follow_links` is set.
std::expected<EntryMetadata, int> read_path_metadata(const std::filesystem::path& path, bool follow_links);

}  // namespace quillmere::platform
