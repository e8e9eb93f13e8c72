#pragma once
// One listed item, and the two shapes the navigation surfaces draw.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "model/file_kind.h"
#include "model/shared_path.h"

namespace quillmere {

using FileTime = std::chrono::system_clock::time_point;

struct FileEntry {
  std::string name;  // last component as UTF-8 ("/" when unusable)
  std::filesystem::path path;
  bool is_dir = false;
  FileKind kind = FileKind::Other;
  std::optional<std::uint64_t> size;  // absent for folders and quick listings
  std::optional<FileTime> modified;
  std::optional<FileTime> created;
  std::optional<FileTime> accessed;
};

// One visible row of the folder tree, in display (pre-)order.
struct FolderTreeRow {
  std::string label;
  SharedPath path;  // shares its bytes with the rows above it where it can
  std::uint64_t depth = 0;
  bool expanded = false;
  bool selected = false;
  // True when sub-folders were listed and there is one, and whenever they
  // were not listed at all.
  bool has_children = false;

  bool operator==(const FolderTreeRow&) const = default;
};

// One clickable address-bar segment: its label and the path up to it.
struct BreadcrumbSegment {
  std::string label;
  SharedPath path;  // a prefix of one text that every segment of the path shares

  bool operator==(const BreadcrumbSegment&) const = default;
};

}  // namespace quillmere
