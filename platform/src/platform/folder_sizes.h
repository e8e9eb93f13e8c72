#pragma once
// Reading folders for a count of their contents: large getdents64 batches
// into one buffer reused for every folder, and for each entry one statx
// relative to the folder asking only for type, size and allocated blocks.
// Nothing inside is opened (a named pipe or device is only looked at), links
// are not followed, and an automount point is not triggered.
//
//   FolderSizeReader reader;
//   if (reader.open(folder)) {
//     SizedEntry entry;
//     while (auto step = reader.next(entry); step != SizedEntryStep::End) if (step == SizedEntryStep::Entry) ...;
//   }
//
// A large folder's names can be shared out: hand_off takes some of those
// read but not yet looked at into a SizedNameBatch, which another thread
// reads the same way through the same open folder.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/directory_reader.h"
#include "platform/system_result.h"

namespace quillmere::platform {

struct SizedEntry {
  std::string_view name;  // valid until the next call of next()
  DirectoryEntryType type = DirectoryEntryType::Unknown;
  std::uint64_t size = 0;
  std::uint64_t blocks = 0;  // allocated 512-byte blocks
  // A folder that is the root of another mount, or lies on another device:
  // counted, but a walk stays on its own volume.
  bool other_volume = false;
};

enum class SizedEntryStep { Entry, Unreadable, End };

// A folder open for reading; closed when the reader and every batch of its
// names have let go of it.
struct OpenSizedFolder {
  OpenSizedFolder(int fd, std::uint64_t device, std::string path) : fd(fd), device(device), path(std::move(path)) {}
  OpenSizedFolder(const OpenSizedFolder&) = delete;
  OpenSizedFolder& operator=(const OpenSizedFolder&) = delete;
  ~OpenSizedFolder();
  const int fd;
  const std::uint64_t device;
  const std::string path;
};

// Names of one folder, taken from its reader, to be looked at elsewhere.
class SizedNameBatch {
 public:
  // The folder the names are in, as its reader was given it.
  const std::string& folder() const { return folder_->path; }
  // As FolderSizeReader::next, over the names of the batch.
  SizedEntryStep next(SizedEntry& entry);

 private:
  friend class FolderSizeReader;
  std::shared_ptr<const OpenSizedFolder> folder_;
  std::string names_;  // each name ends with a zero byte
  std::size_t offset_ = 0;
};

class FolderSizeReader {
 public:
  FolderSizeReader();
  FolderSizeReader(const FolderSizeReader&) = delete;
  FolderSizeReader& operator=(const FolderSizeReader&) = delete;
  ~FolderSizeReader();

  // Starts reading a folder, closing the previous one. A sub-folder of the
  // previous one is opened by name from it; a path longer than the system
  // takes in one call is opened part by part.
  // (A path as text: walks deep in a tree would pay for splitting each one.)
  SysStatus open(const std::string& folder);
  // The next entry; Unreadable when its status cannot be read (it is left
  // out); End at the end of the folder or when reading it fails.
  SizedEntryStep next(SizedEntry& entry);
  // Moves up to `most` of the names read from the folder but not yet given
  // by next() into `batch`, leaving next() at least one; how many it took.
  // Only names already read are taken, so next() goes on where it was.
  std::size_t hand_off(std::size_t most, SizedNameBatch& batch);

 private:
  void close();
  std::optional<SysResult<int>> open_as_child(const std::string& path) const;
  std::shared_ptr<const OpenSizedFolder> folder_;
  std::unique_ptr<std::byte[]> buffer_;
  std::size_t filled_ = 0;
  std::size_t offset_ = 0;
  bool at_end_ = true;
};

// Opens a folder for reading (O_DIRECTORY, close-on-exec), however long its
// path: one that is too long for a single open is opened part by part, each
// part below the system's path limit. Gives the descriptor or an errno.
SysResult<int> open_folder_descriptor(const std::string& folder);

}  // namespace quillmere::platform
