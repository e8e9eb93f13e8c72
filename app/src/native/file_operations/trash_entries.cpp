#include "native/file_operations/trash_entries.h"

#include <algorithm>

#include "native/file_list/listing/directory_listing.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"
#include "platform/file_status.h"
#include "text/unicode_text.h"
#include "trash/trash_folders.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

std::optional<std::uint64_t> device_of(const fs::path& path) {
  auto status = platform::followed_status(path);
  if (!status) return std::nullopt;
  return status->device;
}

// The device of the nearest ancestor of `path` that exists (links followed),
// since a restore makes the missing folders below it.
std::optional<std::uint64_t> device_of_nearest_existing(const fs::path& path) {
  std::optional<fs::path> candidate = path_parent(path);
  while (candidate && !candidate->empty()) {
    if (auto device = device_of(*candidate)) return device;
    candidate = path_parent(*candidate);
  }
  return std::nullopt;
}

}  // namespace

const NativeTrashOrigin* NativeTrashEntriesSnapshot::origin_of(const fs::path& path) const {
  auto found = origins.find(normalized_path_key(path));
  return found == origins.end() ? nullptr : &found->second;
}

namespace {

// The trashes and the earlier builds' folders a snapshot reads, without repeats.
std::pair<std::vector<TrashDirectory>, std::vector<fs::path>> trash_folders_read(
    const fs::path& home_trash, const std::optional<fs::path>& earlier_home_folder,
    std::span<const fs::path> volume_roots) {
  std::vector<TrashDirectory> trashes{TrashDirectory{home_trash, std::nullopt}};
  for (TrashDirectory& trash : volume_trashes(volume_roots)) {
    if (std::find(trashes.begin(), trashes.end(), trash) == trashes.end()) trashes.push_back(std::move(trash));
  }
  std::vector<fs::path> earlier;
  if (earlier_home_folder) earlier.push_back(*earlier_home_folder);
  for (fs::path& folder : earlier_volume_trash_folders(volume_roots)) {
    if (std::find(earlier.begin(), earlier.end(), folder) == earlier.end()) earlier.push_back(std::move(folder));
  }
  return {std::move(trashes), std::move(earlier)};
}

}  // namespace

NativeTrashEntriesSnapshot native_build_trash_entries_snapshot(const fs::path& home_trash,
                                                               const std::optional<fs::path>& earlier_home_folder,
                                                               std::span<const fs::path> volume_roots) {
  NativeTrashEntriesSnapshot snapshot;
  const TrashDirectory home{home_trash, std::nullopt};
  if (auto readable = native_read_directory(home.files());
      !readable && readable.error().kind() != ErrorKind::NotFound) {
    snapshot.access_error = readable.error().display_text();
  }

  auto [trashes, earlier] = trash_folders_read(home_trash, earlier_home_folder, volume_roots);
  for (const TrashDirectory& trash : trashes) {
    snapshot.folders.push_back(trash.root);
    snapshot.folders.push_back(trash.files());
  }
  snapshot.folders.insert(snapshot.folders.end(), earlier.begin(), earlier.end());
  std::vector<FileEntry> entries;
  for (TrashItem& item : list_trash_items(trashes, earlier)) {
    // The item itself: a trashed link is listed as the link.
    auto metadata = platform::read_path_metadata(item.path, false);
    if (!metadata) continue;
    FileEntry entry = native_file_entry_from_path_with_metadata(item.path, *metadata);
    if (item.date_deleted) entry.modified = FileTime(item.date_deleted->time_since_epoch());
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
  const std::string needle = unicode_lower(trim_unicode_whitespace(search_text));
  if (needle.empty()) return snapshot.entries.list();
  std::vector<FileEntry> matching;
  for (const FileEntry& entry : snapshot.entries) {
    if (unicode_lower(entry.name).find(needle) != std::string::npos ||
        unicode_lower(entry.path().native()).find(needle) != std::string::npos) {
      matching.push_back(entry);
    }
  }
  return matching;
}

std::optional<fs::path> native_trash_restore_location(const NativeTrashOrigin& origin) {
  const std::optional<fs::path>& location = origin.item.original_location;
  if (!location || !is_restorable_location(*location)) return std::nullopt;
  if (origin.volume_root) {
    if (!path_starts_with(*location, *origin.volume_root)) return std::nullopt;
    // A link on the way could lead elsewhere: the place must be on the
    // trash folder's own volume.
    const std::optional<fs::path> folder = path_parent(origin.item.path);
    const std::optional<std::uint64_t> trash_device = folder ? device_of(*folder) : std::nullopt;
    if (!trash_device || device_of_nearest_existing(*location) != trash_device) return std::nullopt;
  }
  return location;
}

}  // namespace quillmere::native
