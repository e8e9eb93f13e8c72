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

 private:
  void close();
  std::optional<SysResult<int>> open_as_child(const std::string& path) const;
  int fd_ = -1;
  std::string path_;
  std::uint64_t device_ = 0;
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
