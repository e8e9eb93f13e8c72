/*
 * Gathers candidate folders from several sources into one flat list of rows and works out how the
 * arrow keys move over those rows. Each candidate goes through one push function that drops
 * repeats and non-folders, so the order of the calls decides which section a folder found in
 * several sources appears under. No state is kept between calls; the list and the selection belong
 * to the caller.
 */
#include "native/address_search/address_bar_list.h"

#include <algorithm>

#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"

namespace quillmere::native {

namespace fs = std::filesystem;

std::string native_address_bar_list_section_label(NativeAddressBarListSection section) {
  switch (section) {
    case NativeAddressBarListSection::Current: return native_text("common.current");
    case NativeAddressBarListSection::History: return native_text("common.history");
    case NativeAddressBarListSection::Favorites: return native_text("common.favorites");
    case NativeAddressBarListSection::QuickAccess: break;
  }
  return native_text("common.quick_access");
}

void native_push_address_bar_list_item(std::vector<NativeAddressBarListItem>& items,
                                       NativeAddressBarListSection section, const fs::path& path) {
  // The search for a repeat comes before the metadata read, so a folder already listed costs no
  // second disk access.
  if (std::ranges::any_of(items, [&](const auto& item) { return paths_equal(item.path, path); })) return;
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(path, true);
  if (!metadata || metadata->type != platform::DirectoryEntryType::Directory) return;
  items.push_back({native_path_title(path), path, section});
}

std::vector<NativeAddressBarListItem> native_address_bar_list_items(const NativeAddressBarListSources& sources) {
  std::vector<NativeAddressBarListItem> items;
  native_push_address_bar_list_item(items, NativeAddressBarListSection::Current, sources.current_folder);
  // The newest entry is last, hence the reverse walk: {A, B, C} is offered as C, B, A, and if C is
  // also the current folder it stays under Current.
  for (auto it = sources.back.rbegin(); it != sources.back.rend(); ++it) {
    native_push_address_bar_list_item(items, NativeAddressBarListSection::History, *it);
  }
  for (auto it = sources.forward.rbegin(); it != sources.forward.rend(); ++it) {
    native_push_address_bar_list_item(items, NativeAddressBarListSection::History, *it);
  }
  for (const fs::path& path : sources.favorites) {
    native_push_address_bar_list_item(items, NativeAddressBarListSection::Favorites, path);
  }
  for (const fs::path& path : sources.quick_access_pins) {
    native_push_address_bar_list_item(items, NativeAddressBarListSection::QuickAccess, path);
  }
  return items;
}

std::optional<std::size_t> native_moved_address_bar_list_selection(std::size_t selection, std::size_t count,
                                                                   bool down) {
  if (count == 0) return std::nullopt;
  // With 3 rows, a selection of 7 counts as row 2, so down gives (2 + 1) % 3 = 0 and up gives 1.
  const std::size_t i = std::min(selection, count - 1);
  if (down) return (i + 1) % count;
  // Row 0 needs its own case because the index is unsigned and 0 - 1 would become a huge number.
  return i == 0 ? count - 1 : i - 1;
}

std::string native_address_bar_list_row_accessibility_label(const NativeAddressBarListItem& item) {
  return item.label + ", " + native_address_bar_list_section_label(item.section);
}

}  // namespace quillmere::native
