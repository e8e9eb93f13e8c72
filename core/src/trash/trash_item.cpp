/*
 * Builds the TrashItem list from two kinds of trash folder. Entries of a desktop trash take origin
 * and date from their info record; entries of an earlier folder take them from an origin record
 * that must first pass a plausibility and age check. Both paths fall back to the item's change
 * time for the date and leave unknown fields empty instead of reporting an error. The results are
 * then merged and sorted.
 */
#include "trash/trash_item.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <system_error>

#include "operations/extended_attributes.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "trash/trash_companion.h"
#include "trash/trash_origin.h"
#include "trash/trash_records.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// A record of the earlier kind is believed when the item has not changed
// more than a minute after the record was written (a later rename or chmod
// inside the trash makes it stale): it travels with the item.
constexpr std::uint64_t trust_window_seconds = 60;

// Clamps before the cast, since a count above the signed maximum would turn negative and date the
// item before 1970.
TrashTime seconds_since_epoch(std::uint64_t seconds) {
  constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return TrashTime(std::chrono::seconds(static_cast<std::int64_t>(std::min(seconds, most))));
}

// A change time before 1970 counts as unknown, so the unsigned result cannot wrap to a huge value.
std::optional<std::uint64_t> change_seconds(const fs::path& path) {
  if (auto status = platform::link_status(path); status && status->changed.seconds >= 0) {
    return static_cast<std::uint64_t>(status->changed.seconds);
  }
  return std::nullopt;
}

TrashItem desktop_trash_item(const TrashDirectory& trash, const fs::path& path, const std::string& name) {
  TrashItem item{path, std::nullopt, std::nullopt, trash.volume_top};
  if (auto record = read_trash_record(trash, name)) {
    // A record whose place is refused still supplies its deletion date.
    item.original_location = trash_record_location(trash, *record);
    item.date_deleted = record->deletion_date;
  }
  if (!item.date_deleted) {
    if (auto changed = change_seconds(path)) item.date_deleted = seconds_since_epoch(*changed);
  }
  return item;
}

// The entry names of a folder; none when it cannot be read.
template <class Visit>
void for_each_entry(const fs::path& folder, Visit&& visit) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  // A failed increment turns the iterator into the end, so the entries already visited are kept.
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    const std::string name = it->path().filename().native();
    if (name == ".DS_Store") continue;
    visit(it->path(), name);
  }
}

}  // namespace

bool is_restorable_location(const fs::path& path) {
  if (path.native().empty() || path.native().front() != '/') return false;
  if (!path_file_name(path)) return false;
  for (const char* part : {"/./", "/../"}) {
    // The added slash lets a final component match too: "/a/.." is searched as "/a/../", while
    // "/a/..b" passes.
    if ((path.native() + "/").find(part) != std::string::npos) return false;
  }
  return true;
}

TrashItem earlier_trash_item(const fs::path& path) {
  TrashItem item{path, std::nullopt, std::nullopt, std::nullopt};
  // For "/mnt/usb/.Trashes/501/a.txt" the parent is the "501" folder and volume_top becomes
  // "/mnt/usb".
  if (auto parent = path_parent(path); parent && path_file_name(*parent) != ".Trash") {
    // A volume's ".Trashes/<uid>": the volume's top is two folders up.
    if (auto trashes = path_parent(*parent)) item.volume_top = path_parent(*trashes);
  }
  const std::optional<std::uint64_t> changed = change_seconds(path);
  std::optional<TrashOriginRecord> record;
  // The companion is read only when the attribute is absent or unreadable; an attribute that is
  // present but does not parse leaves the item without a record.
  if (auto value = read_xattr(path, trash_origin_attribute); value && *value) {
    record = parse_trash_origin(**value);
  } else if (auto kept_beside = read_trash_companion(path)) {
    record = parse_trash_origin(*kept_beside);
  }
  // With a record of 1000, a change at 1060 is accepted and one at 1061 is not. The window is
  // subtracted from the change time because adding it to the recorded number, which is outside
  // input, could overflow; the inner min stops the subtraction at 0. An unknown change time does
  // not count against the record.
  const bool trusted = record && is_restorable_location(record->original_path) &&
                       (!changed || *changed - std::min(*changed, trust_window_seconds) <= record->recorded_seconds);
  if (trusted) {
    item.original_location = std::move(record->original_path);
    item.date_deleted = seconds_since_epoch(record->recorded_seconds);
  } else if (changed) {
    item.date_deleted = seconds_since_epoch(*changed);
  }
  return item;
}

std::vector<TrashItem> list_trash_items(std::span<const TrashDirectory> trashes,
                                        std::span<const fs::path> earlier_folders) {
  std::vector<TrashItem> items;
  for (const TrashDirectory& trash : trashes) {
    for_each_entry(trash.files(), [&](const fs::path& path, const std::string& name) {
      items.push_back(desktop_trash_item(trash, path, name));
    });
  }
  for (const fs::path& folder : earlier_folders) {
    for_each_entry(folder, [&](const fs::path& path, const std::string& name) {
      if (!is_trash_companion_name(name)) items.push_back(earlier_trash_item(path));
    });
  }
  std::stable_sort(items.begin(), items.end(), [](const TrashItem& a, const TrashItem& b) {
    // Two undated items must compare as equal, so the result is true only when a alone has a date;
    // stable_sort then keeps their listing order.
    if (!a.date_deleted || !b.date_deleted) return a.date_deleted.has_value() && !b.date_deleted.has_value();
    return *a.date_deleted > *b.date_deleted;
  });
  return items;
}

}  // namespace quillmere
