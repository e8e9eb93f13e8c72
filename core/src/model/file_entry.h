#pragma once
// One listed item, and the two shapes the navigation surfaces draw.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "model/file_kind.h"

namespace quillmere {

using FileTime = std::chrono::system_clock::time_point;

struct FileEntry {
  std::string name;  // last component as UTF-8 ("/" when unusable)
  bool is_dir = false;
  FileKind kind = FileKind::Other;
  std::optional<std::uint64_t> size;  // absent for folders and quick listings
  std::optional<FileTime> modified;
  std::optional<FileTime> created;
  std::optional<FileTime> accessed;

  // The item's full path.
  std::filesystem::path path() const { return path_; }
  // Places the entry at `path` (a search hit, a volume, an item made by hand).
  void set_path(std::filesystem::path path) { path_ = std::move(path); }

 private:
  std::filesystem::path path_;
};

// One visible row of the folder tree, in display (pre-)order.
struct FolderTreeRow {
  std::string label;
  std::filesystem::path path;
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
  std::filesystem::path path;

  bool operator==(const BreadcrumbSegment&) const = default;
};

}  // namespace quillmere
