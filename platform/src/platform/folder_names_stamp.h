#pragma once
// What a folder's own status tells of its names. On the local file systems
// (ext2/3/4, XFS, Btrfs, F2FS, tmpfs) every name made, removed or renamed in
// a folder sets the folder's modification and change times, so while they
// and the folder's identity stay the same, so do its names and their types.
// A network or FUSE file system may cache or skip those times: none there.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/file_status.h"

namespace quillmere::platform {

struct FolderNamesStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  FileTime modified;
  FileTime changed;
  bool operator==(const FolderNamesStamp&) const = default;
};

// The folder's stamp (links followed) when its times stand for its names:
// a local file system, and a last change at least `settled` before `now`,
// so that no later change can fall in the same tick of the clock that
// stamps the times. None otherwise, or when the folder cannot be opened.
std::optional<FolderNamesStamp> folder_names_stamp(const std::filesystem::path& folder,
                                                   std::chrono::system_clock::time_point now,
                                                   std::chrono::milliseconds settled = std::chrono::seconds(2));

}  // namespace quillmere::platform
