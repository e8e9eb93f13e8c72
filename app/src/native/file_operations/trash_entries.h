#pragma once
// The Trash as the window lists it: the desktop's home trash merged with the
// user's trashes on the mounted volumes and the folders earlier builds
// trashed into, newest first, each item with its deletion time as its
// modified time and its trash record.
//
// Where an item may go back to is the core's rule (trash_restore.h): a
// record any program can write names the place, and no link on the way to
// it is followed.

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
  // Why the home trash is not used (a part of it is a link or another
  // user's): nothing of it is listed, the other trashes are, and the view
  // says why above them.
  std::optional<std::string> unused_home_trash;
  // The folders read: each trash's own folder and its "files" (for a trash
  // not made yet, the nearest folder above it), and the folders earlier
  // builds trashed into; a watch of them sees every item come and go.
  std::vector<std::filesystem::path> folders;

  const NativeTrashOrigin* origin_of(const std::filesystem::path& path) const;
};

// Reads the trashes: the home trash, the earlier home folder when given,
// then the user's existing trashes and earlier folders at each volume's top
// folder, without repeats.
NativeTrashEntriesSnapshot native_build_trash_entries_snapshot(
    const std::filesystem::path& home_trash, const std::optional<std::filesystem::path>& earlier_home_folder,
    std::span<const std::filesystem::path> volume_roots);

// The desktop trashes the view lists: the home trash when it is used, then
// the user's trashes at each volume's top folder, without repeats.
std::vector<TrashDirectory> native_listed_trashes(const std::filesystem::path& home_trash,
                                                  std::span<const std::filesystem::path> volume_roots);

// Removes the records of those trashes whose items are gone (a record just
// written is left: its item may be on its way in); as the start and Empty
// Trash do.
std::size_t native_remove_trash_records_without_items(const std::filesystem::path& home_trash,
                                                      std::span<const std::filesystem::path> volume_roots);

// The entries whose name or whole path, lower-cased, holds the trimmed,
// lower-cased search text; all of them for an empty text.
std::vector<FileEntry> native_trash_entries_matching(const NativeTrashEntriesSnapshot& snapshot,
                                                     std::string_view search_text);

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
