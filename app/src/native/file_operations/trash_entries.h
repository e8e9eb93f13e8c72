#pragma once
// The Trash as the window lists it: the desktop's home trash merged with the
// user's trashes on the mounted volumes and the folders earlier builds
// trashed into, newest first, each item with its deletion time as its
// modified time and its trash record.
//
// A record names where the item came from, but any program can write it,
// and on a shared volume anyone can: an item goes back only to a place that
// passes is_restorable_location, and an item of a volume's trash only onto
// that same volume.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/file_entry.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/file_list/listing/folder_set_watch_state.h"
#include "trash/trash_item.h"

namespace quillmere::native {

struct NativeTrashOrigin {
  TrashItem item;
  // The root of the volume whose trash folder holds the item; none for the
  // user's own trash folder.
  std::optional<std::filesystem::path> volume_root;
};

struct NativeTrashEntriesSnapshot {
  NativeFolderEntries entries;
  std::unordered_map<std::string, NativeTrashOrigin> origins;  // by the entry's path spelling
  // The text of an error reading the user's trash folder (other than a
  // missing folder).
  std::optional<std::string> access_error;
  // The folders read: each trash's own folder and its "files", and the
  // folders earlier builds trashed into; a watch of them sees every item
  // come and go.
  std::vector<std::filesystem::path> folders;

  const NativeTrashOrigin* origin_of(const std::filesystem::path& path) const;
};

// Reads the trashes: the home trash, the earlier home folder when given,
// then the user's existing trashes and earlier folders at each volume's top
// folder, without repeats.
NativeTrashEntriesSnapshot native_build_trash_entries_snapshot(
    const std::filesystem::path& home_trash, const std::optional<std::filesystem::path>& earlier_home_folder,
    std::span<const std::filesystem::path> volume_roots);

// The entries whose name or whole path, lower-cased, holds the trimmed,
// lower-cased search text; all of them for an empty text.
std::vector<FileEntry> native_trash_entries_matching(const NativeTrashEntriesSnapshot& snapshot,
                                                     std::string_view search_text);

// Where the item may go back to: its recorded place when that passes the
// rules above; none otherwise (the item stays in the Trash).
std::optional<std::filesystem::path> native_trash_restore_location(const NativeTrashOrigin& origin);

// The Trash view's cache: the snapshot and the last filtered list, kept with
// the search text it was made for, so the view's order is worked out again
// only when one of them changes.
struct NativeTrashViewState {
  // The top folders of the mounted volumes whose trashes are listed beside
  // This PC's volumes; none in a window made without the mount table.
  std::function<std::vector<std::filesystem::path>()> mounted_volume_tops;
  std::optional<NativeTrashEntriesSnapshot> trash_entries_snapshot;
  std::optional<std::pair<std::string, NativeFolderEntries>> filtered;
  // While the Trash is shown: its folders, so that items other programs
  // trash or restore come and go.
  NativeFolderSetWatchState watch{platform::FolderSetWatchItems::Everything, 64};
};

}  // namespace quillmere::native
