/*
 * Keeps the tab list consistent and derives the texts shown for tabs and the window. Tabs are
 * looked up by id, since positions change when tabs move, and every lookup goes through index_of.
 * The active tab's title is stored when it is synchronised, and the tab bar items copy that stored
 * title, so a location change shows there only after sync_active_tab.
 */
#include "native/navigation/tab.h"

#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {

std::string native_tab_title(NativeLocationKind kind, const std::filesystem::path& current_folder) {
  switch (kind) {
    case NativeLocationKind::Home:
      return native_text("location.home");
    case NativeLocationKind::Gallery:
      return native_text("location.gallery");
    case NativeLocationKind::ThisPc:
      return native_text("location.this_pc");
    case NativeLocationKind::Network:
      return native_text("location.network");
    case NativeLocationKind::Trash:
      return native_text("location.trash");
    case NativeLocationKind::Folder:
      break;
  }
  return native_path_title(current_folder);
}

std::optional<std::size_t> NativeTabBarState::index_of(std::uint64_t id) const {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i].id == id) return i;
  }
  return std::nullopt;
}

const NativeQuillmereTab* NativeTabBarState::find(std::uint64_t id) const {
  const std::optional<std::size_t> index = index_of(id);
  // The pointer refers to an element of tabs, so adding, removing or moving tabs can invalidate
  // it.
  return index ? &tabs[*index] : nullptr;
}

void NativeTabBarState::sync_active_tab(NativeLocationKind kind, const std::filesystem::path& current_folder) {
  const std::optional<std::size_t> index = index_of(active_tab_id);
  // When no tab has the active id, nothing is updated.
  if (!index) return;
  NativeQuillmereTab& tab = tabs[*index];
  tab.location_kind = kind;
  tab.path = current_folder;
  tab.title = native_tab_title(kind, current_folder);
}

bool NativeTabBarState::move_tab_before(std::uint64_t source, std::uint64_t target) {
  if (source == target) return false;
  // Both positions are found before anything is erased, so a missing tab leaves the order
  // untouched.
  const std::optional<std::size_t> s = index_of(source);
  const std::optional<std::size_t> t = index_of(target);
  if (!s || !t) return false;
  NativeQuillmereTab moved = std::move(tabs[*s]);
  tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(*s));
  // Removing the source shifted every tab after it one to the left.
  const std::size_t insert_at = *s < *t ? *t - 1 : *t;
  // From [A, B, C, D], moving A before C inserts at 2 - 1 = 1 and gives [B, A, C, D]; moving D
  // before B inserts at 1 and gives [A, D, B, C].
  tabs.insert(tabs.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(moved));
  return true;
}

std::string native_window_title(NativeLocationKind kind, const std::filesystem::path& current_folder, bool full_path) {
  if (full_path && kind == NativeLocationKind::Folder) {
    return native_visible_name_text(native_location_text(current_folder));
  }
  return native_tab_title(kind, current_folder);
}

std::string native_tab_hover_text(const NativeQuillmereTab& tab, bool full_path) {
  // A virtual page's tab also holds a path, but only that of a folder shown earlier, so the kind
  // is checked before the path is displayed.
  if (full_path && tab.location_kind == NativeLocationKind::Folder) {
    return native_visible_name_text(native_location_text(tab.path));
  }
  return native_text("window.open_or_drag_tab");
}

std::vector<NativeTabBarItem> native_tab_bar_items(const NativeTabBarState& tab_bar) {
  std::vector<NativeTabBarItem> items;
  items.reserve(tab_bar.tabs.size());
  // Computed once for the whole bar: a single tab can't be closed, and with two or more each one
  // can.
  const bool closable = tab_bar.tabs.size() >= 2;
  for (const NativeQuillmereTab& tab : tab_bar.tabs) {
    items.push_back({tab.title, tab.id, tab.id == tab_bar.active_tab_id, closable});
  }
  return items;
}

}  // namespace quillmere::native
