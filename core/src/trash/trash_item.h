#pragma once
// The items inside trash folders, as the Trash view lists and restores them:
// every item of the desktop's trashes, whichever program trashed it, and the
// items earlier builds left in folders of the earlier kind.

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "trash/trash_folders.h"
#include "trash/trash_info.h"

namespace quillmere {

struct TrashItem {
  std::filesystem::path path;                              // inside a trash folder
  std::optional<std::filesystem::path> original_location;  // from a trusted record
  std::optional<TrashTime> date_deleted;                   // record time, else change time
  // The top folder of the volume whose trash holds the item; none for the
  // home trash (and the earlier home folder).
  std::optional<std::filesystem::path> volume_top;

  bool operator==(const TrashItem&) const = default;
};

// A place a restore may go to: an absolute path with a name and no "." or
// ".." component. The record is outside input; anything else is ignored.
bool is_restorable_location(const std::filesystem::path& path);

// An item of a folder of the earlier kind. Never fails: what cannot be read
// is simply not known. The record comes from the item's attribute, else
// from its companion file.
TrashItem earlier_trash_item(const std::filesystem::path& path);

// The entries (not descended into) of every trash's "files" folder, with
// their records, and of every folder of the earlier kind, newest first,
// items without a time last, ties in listing order. ".DS_Store" and the
// companion files that keep the records of links are skipped; a record
// without its item is no item.
std::vector<TrashItem> list_trash_items(std::span<const TrashDirectory> trashes,
                                        std::span<const std::filesystem::path> earlier_folders);

}  // namespace quillmere
