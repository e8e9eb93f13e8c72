/*
 * Builds one listing out of several trash folders and keeps, beside the entries, where each came
 * from. The snapshot first notes why the home trash cannot be used or read, then collects the
 * trashes and earlier folders, records the folders to watch, and turns each item into a file entry
 * plus an origin. Entries and origins are tied by the normalized path key, which the lookup has to
 * build in the same way. Searching filters a finished snapshot, while record removal works on the
 * trashes directly.
 */
#include "native/file_operations/trash_entries.h"

#include <algorithm>

#include "native/file_list/listing/directory_listing.h"
#include "native/folder_options/search_name_rules.h"
#include "operations/execution/trash_record_sweep.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"
#include "platform/file_status.h"
#include "text/unicode_text.h"
#include "trash/trash_folders.h"
#include "trash/trash_records.h"

namespace quillmere::native {

namespace fs = std::filesystem;

const NativeTrashOrigin* NativeTrashEntriesSnapshot::origin_of(const fs::path& path) const {
  auto found = origins.find(normalized_path_key(path));
  // The pointer leads into the map, so it lasts only as long as this snapshot keeps that origin.
  return found == origins.end() ? nullptr : &found->second;
}

std::vector<TrashDirectory> native_listed_trashes(const fs::path& home_trash, std::span<const fs::path> volume_roots) {
  std::vector<TrashDirectory> trashes;
  if (check_home_trash(home_trash)) trashes.push_back(TrashDirectory{home_trash, std::nullopt});
  for (TrashDirectory& trash : volume_trashes(volume_roots)) {
    if (std::find(trashes.begin(), trashes.end(), trash) == trashes.end()) trashes.push_back(std::move(trash));
  }
  return trashes;
}

std::size_t native_remove_trash_records_without_items(const fs::path& home_trash,
                                                      std::span<const fs::path> volume_roots) {
  return remove_records_without_items(native_listed_trashes(home_trash, volume_roots),
                                      trash_time_now() - trash_record_grace);
}

NativeTrashEntriesSnapshot native_build_trash_entries_snapshot(const fs::path& home_trash,
                                                               const std::optional<fs::path>& earlier_home_folder,
                                                               std::span<const fs::path> volume_roots) {
  NativeTrashEntriesSnapshot snapshot;
  const TrashDirectory home{home_trash, std::nullopt};
  // The directory is read only for its error; the listing itself is thrown away. A missing folder
  // is not reported.
  if (Status usable = check_home_trash(home_trash); !usable) {
    // Nothing of it is listed: a "files" linked elsewhere is not the Trash.
    snapshot.unused_home_trash = usable.error().display_text();
  } else if (auto readable = native_read_directory(home.files());
             !readable && readable.error().kind() != ErrorKind::NotFound) {
    snapshot.access_error = readable.error().display_text();
  }
  const std::vector<TrashDirectory> trashes = native_listed_trashes(home_trash, volume_roots);
  std::vector<fs::path> earlier;
  if (earlier_home_folder) earlier.push_back(*earlier_home_folder);
  for (fs::path& folder : earlier_volume_trash_folders(volume_roots)) {
    // The earlier home folder went in first, so a volume's repeat of it is dropped.
    if (std::find(earlier.begin(), earlier.end(), folder) == earlier.end()) earlier.push_back(std::move(folder));
  }

  for (const TrashDirectory& trash : trashes) {
    snapshot.folders.push_back(trash.root);
    snapshot.folders.push_back(trash.files());
    // A trash not made yet is made by the first item trashed into it: the
    // nearest folder above it that is there sees it come.
    const auto there = [](const fs::path& folder) { return platform::link_status(folder).has_value(); };
    if (!there(trash.root)) {
      // With /mnt/usb there but its trash folder missing, the walk stops at /mnt/usb; at the
      // latest it ends at the root, which has no relative path.
      fs::path above = trash.root.parent_path();
      while (above.has_relative_path() && !there(above)) above = above.parent_path();
      snapshot.folders.push_back(above);
    }
  }
  snapshot.folders.insert(snapshot.folders.end(), earlier.begin(), earlier.end());
  std::vector<FileEntry> entries;
  for (TrashItem& item : list_trash_items(trashes, earlier)) {
    // The item itself: a trashed link is listed as the link.
    auto metadata = platform::read_path_metadata(item.path, false);
    // An item whose metadata cannot be read, such as one removed since the listing, is left out
    // without failing the whole snapshot.
    if (!metadata) continue;
    FileEntry entry = native_file_entry_from_path_with_metadata(item.path, *metadata);
    // Without a deletion time the entry keeps the time it was built with.
    if (item.date_deleted) entry.modified = FileTime(item.date_deleted->time_since_epoch());
    // Copied now because the item is moved into the origin below, ahead of the root.
    std::optional<fs::path> root = item.volume_top;
    snapshot.origins.insert_or_assign(normalized_path_key(entry.path()),
                                      NativeTrashOrigin{std::move(item), std::move(root)});
    entries.push_back(std::move(entry));
  }
  snapshot.entries.assign(std::move(entries));
  return snapshot;
}

std::vector<FileEntry> native_trash_entries_matching(const NativeTrashEntriesSnapshot& snapshot,
                                                     std::string_view search_text) {
  if (trim_unicode_whitespace(search_text).empty()) return snapshot.entries.list();
  // As a folder's search matches: composed and decomposed letters alike, in any case.
  std::vector<FileEntry> matching;
  for (const FileEntry& entry : snapshot.entries) {
    // The path searched is the one inside the trash, so a query that matches a trash folder's own
    // name keeps the items below it.
    if (native_text_contains_query(entry.name, search_text) ||
        native_text_contains_query(entry.path().native(), search_text)) {
      matching.push_back(entry);
    }
  }
  return matching;
}

}  // namespace quillmere::native
