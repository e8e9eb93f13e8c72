#pragma once
// One listed item, and the two shapes the navigation surfaces draw.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "model/compact_optional.h"
#include "model/entry_name.h"
#include "model/file_kind.h"
#include "model/shared_folder_path.h"
#include "model/shared_path.h"

namespace quillmere {

using FileTime = std::chrono::system_clock::time_point;

// An entry does not hold its own path: the entries of one listing share
// their folder's path (SharedFolderPath) and each adds its name, which is then the
// directory entry's own bytes. path() joins the two when a caller needs the
// whole path. An entry whose name is not its last component (a name that is
// not valid UTF-8, a volume's root, a search hit) holds its whole path in the
// same place instead.
//
//   FileEntry listed = FileEntry::in_folder(folder, "notes.txt");   // folder / "notes.txt"
//   FileEntry found;  found.name = "notes.txt";  found.set_path(hit);
struct FileEntry {
  EntryName name;  // last component as UTF-8 ("/" when unusable)
  bool is_dir = false;
  FileKind kind = FileKind::Other;
  // Whether the item itself is a symbolic link, as the listing that made the
  // entry saw it; absent where nobody looked (an entry made by hand).
  std::optional<bool> is_symlink;
  // Whether the item is one of this program's alias files, as the listing
  // that made the entry read it (its bytes, once); false where nobody read
  // them. The labels read it here, so that no frame reads a file for it.
  bool is_alias = false;

 private:
  // Beside the flags above, so that the entry stays small (72 bytes: a
  // folder of a million entries holds a million of them).
  bool name_ends_path_ = false;  // path is base_ / name, else base_ itself

 public:
  // Each as std::optional reads, at the cost of the value alone.
  CompactOptional<std::uint64_t> size;  // absent for folders and quick listings
  CompactOptional<FileTime> modified;
  CompactOptional<FileTime> created;
  CompactOptional<FileTime> accessed;

  // The entry named `name` in `folder`: `name` must be the directory entry's
  // own bytes (valid UTF-8, no separator), and stays the path's last
  // component for as long as the entry lives. The folder is shared, not copied.
  static FileEntry in_folder(SharedFolderPath folder, EntryName name);

  // The item's full path.
  std::filesystem::path path() const;
  // Appends the text of path() to `out`, without making the path: a loop over
  // many entries reuses one buffer.
  void append_path_text(std::string& out) const;
  // Places the entry at `path` (a search hit, a volume, an item made by hand).
  void set_path(std::filesystem::path path);
  // The path of an entry placed with set_path, without a copy; none for a
  // listed entry, whose path is made from its folder and name. For loops over
  // many entries that would otherwise copy every path.
  const std::filesystem::path* placed_path() const { return name_ends_path_ ? nullptr : &base_.get(); }

  // The text after the last dot of the path's last component, as
  // path_extension_view(path()) gives it, without making the path.
  std::optional<std::string_view> extension() const;
  // Whether path() is spelled exactly as `path`, byte for byte, without making it.
  bool path_is(const std::filesystem::path& path) const;
  // Whether both paths are equal, as path() == other.path() compares them,
  // without making either path when the folders are spelled alike.
  bool same_path_as(const FileEntry& other) const;

 private:
  SharedFolderPath base_;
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
