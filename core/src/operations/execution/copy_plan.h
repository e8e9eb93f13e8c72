#pragma once
// The plan of one copy: every directory, file and link of the tree with the
// status each had when it was planned, which every later check compares to.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/file_status.h"

namespace quillmere {

using FileMetadata = platform::FileStatus;

struct FileCopyPlanEntry {
  // Status of the copy (links not followed), taken when it was finished.
  std::optional<FileMetadata> copied_metadata;
  std::filesystem::path source;
  std::filesystem::path destination;
  // Target text of a symbolic link, read when planned.
  std::optional<std::filesystem::path> link_target;
  // Size of a regular file when planned; 0 for directories and links.
  std::uint64_t bytes = 0;
  // Status of the source when planned (links not followed).
  FileMetadata metadata;
};

struct FileCopyPlan {
  std::vector<FileCopyPlanEntry> directories;  // parents before children
  std::vector<FileCopyPlanEntry> files;        // regular files and links
  std::uint64_t total_bytes = 0;               // saturating
};

}  // namespace quillmere
