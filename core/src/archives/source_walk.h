#pragma once
// The walk every archive writer shares: a source is written under its entry
// name and, when it is a folder (symbolic links followed), its children
// follow depth first, sorted by name in byte order. A folder reached again
// through a link to one of its own parents is written once more as a folder
// entry, but not entered again, so the walk always ends. The archive being
// written is never read into itself, even when a folder holds it.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io_error.h"

namespace quillmere {

class ArchiveProgress;

enum class FolderEntryNaming {
  // ZIP and UU: a folder entry ends with "/" and children are "folder/child".
  TrailingSlash,
  // 7z, TAR, CPIO, RAR, XAR: a folder entry is the bare name, children are
  // "name/child".
  Plain,
};

struct ArchiveWalkItem {
  const std::filesystem::path& path;
  const std::string& entry_name;  // folders already carry the naming's form
  const struct stat& metadata;    // links followed
  bool is_folder;
};

using ArchiveWalkVisitor = std::function<Status(const ArchiveWalkItem&)>;

// A folder's identity, to notice a link that leads back to one of its parents.
struct FolderIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderIdentity&) const = default;
};

// The names inside `folder` except "." and "..", sorted by bytes.
Result<std::vector<std::string>> sorted_child_names(const std::filesystem::path& folder);

// The file the walk must leave out: the archive being written.
struct ArchiveWalkExclusion {
  dev_t device = 0;
  ino_t inode = 0;
};

// Visits `source` and everything under it; the first error (of the visitor,
// of reading metadata or of listing a folder) stops the walk. With
// `progress`, each item is begun before its visit (which tests the cancel
// flag) and ended after it.
Status walk_archive_source(const std::filesystem::path& source, const std::string& entry_name, FolderEntryNaming naming,
                           const ArchiveWalkVisitor& visit, std::optional<ArchiveWalkExclusion> exclude = std::nullopt,
                           ArchiveProgress* progress = nullptr);

// Counts the items and the bytes of regular files the walk of `sources` will
// visit and hands them to `progress` as its totals. A source that cannot be
// walked is left for the writer to report.
Status measure_archive_sources(const std::vector<std::filesystem::path>& sources, ArchiveProgress& progress);

// The identity of an open file, for ArchiveWalkExclusion.
std::optional<ArchiveWalkExclusion> walk_exclusion_for_descriptor(int fd);

}  // namespace quillmere
