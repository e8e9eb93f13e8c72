#pragma once
// The items inside trash folders, as the Trash view lists and restores them.

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace quillmere {

// Whole seconds since the UNIX epoch: both sources of the time are whole seconds.
using TrashTime = std::chrono::sys_seconds;

struct TrashItem {
  std::filesystem::path path;                              // inside a trash folder
  std::optional<std::filesystem::path> original_location;  // from a trusted record
  std::optional<TrashTime> date_deleted;                   // record time, else change time

  bool operator==(const TrashItem&) const = default;
};

// A place a restore may go to: an absolute path with a name and no "." or
// ".." component. The record is outside input; anything else is ignored.
bool is_restorable_location(const std::filesystem::path& path);

// Never fails: what cannot be read is simply not known. The record comes
// from the item's attribute, else from its companion file.
TrashItem trash_item(const std::filesystem::path& path);
// The entries (not descended into) of every folder, newest first, items
// without a time last, ties in listing order. ".DS_Store" and the companion
// files that keep the records of links are skipped.
std::vector<TrashItem> list_trash_items(std::span<const std::filesystem::path> trash_folders);

}  // namespace quillmere
