// The tabs of the window. There is one folder state per window: activating
// a tab saves the location being left into its tab and moves the window to
// the tab's location. An activation that fails changes nothing (the window
// and its active tab keep agreeing); neither history nor recent folders are
// touched by a switch.
//
//   activate_tab, the next, previous and numbered tab
//   open_new_tab, close_tab, restore_closed_tab
//   start_tab_drag, drop_tab_drag_on
//   open_selected_folder_in_new_tab, selected_folder_new_window_request

#include <string>

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// What a switch to another location leaves behind: the applied search, the
// selection and address editing.
void leave_location_interactions(NativeQuillmereApp& app) {
  app.search_box.search_query.clear();
  app.search_box.search_text.clear();
  app.search_box.search_history_selection.reset();
  app.state.clear_selection();
  app.address_bar.address_editing = false;
  app.address_bar.address_focus_requested = false;
  app.address_bar.address_list_open = false;
  app.address_bar.address_list_selection = 0;
}

}  // namespace

Status NativeQuillmereApp::activate_tab(std::uint64_t id) {
  sync_active_tab_to_current_location();
  const NativeQuillmereTab* found = tab_bar.find(id);
  if (found == nullptr) return fail(ErrorKind::NotFound, "tab not found");
  const NativeQuillmereTab tab = *found;

  // The only step that can fail comes first, so that a failure leaves the
  // window where it was. A folder tab left lately shows what it showed then
  // at once; its listing follows in the background either way.
  const bool list_folder =
      tab.location_kind == NativeLocationKind::Folder && !paths_equal(tab.path, state.current_path);
  bool names_first = false;  // only the first part of a large folder is shown
  if (list_folder) {
    const std::uint64_t left_id = tab_bar.active_tab_id;
    const bool left_folder = location_kind == NativeLocationKind::Folder && tab_bar.find(left_id) != nullptr;
    NativeTabContents left{left_id, state.current_path, std::move(state.entries), std::move(displayed)};
    std::optional<NativeTabContents> kept = tab_bar.left_tab_contents.take(tab.id, tab.path);
    // Kept entries of a folder that has gone since are no way back.
    if (kept) {
      std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(tab.path, true);
      if (!metadata || metadata->type != platform::DirectoryEntryType::Directory) kept.reset();
    }
    if (kept) {
      state.navigate_to_entries(tab.path, {});
      state.entries = std::move(kept->entries);
      displayed = std::move(kept->displayed);
    } else if (Result<bool> read = state.navigate_to_fast(tab.path); !read) {
      state.entries = std::move(left.entries);
      displayed = std::move(left.displayed);
      return std::unexpected(read.error());
    } else {
      names_first = !*read;
    }
    if (left_folder) tab_bar.left_tab_contents.keep(std::move(left));
  }

  tab_bar.active_tab_id = tab.id;
  location_kind = tab.location_kind;
  leave_location_interactions(*this);
  switch (tab.location_kind) {
    case NativeLocationKind::Folder:
      if (list_folder) start_background_directory_entries_load(tab.path, names_first);
      restart_current_folder_watcher();
      sync_address_bar_to_current_path();
      break;
    case NativeLocationKind::Trash:
    case NativeLocationKind::Home:
    case NativeLocationKind::Gallery:
    case NativeLocationKind::ThisPc:
    case NativeLocationKind::Network:
      clear_current_folder_watcher();
      sync_address_bar_to_location();
      break;
  }
  status.show_status(native_format_text("status.tab_selected", {{"title", tab.title}}));
  return {};
}

void NativeQuillmereApp::open_new_tab() {
  sync_active_tab_to_current_location();
  const std::uint64_t id = tab_bar.take_next_tab_id();
  // A new tab starts fresh: no search, no selection, no address editing.
  leave_location_interactions(*this);

  auto open_page = [&](NativeLocationKind kind) {
    tab_bar.tabs.push_back({native_tab_title(kind, state.tree_root), state.tree_root, id, kind});
    tab_bar.active_tab_id = id;
    if (kind == NativeLocationKind::ThisPc) {
      navigate_this_pc();
    } else {
      navigate_home();
    }
  };
  switch (folder_options.folder_options_start_location) {
    case NativeFolderOptionsStartLocation::ThisPc: open_page(NativeLocationKind::ThisPc); break;
    case NativeFolderOptionsStartLocation::Home: open_page(NativeLocationKind::Home); break;
    case NativeFolderOptionsStartLocation::LastFolder: {
      std::optional<fs::path> last;
      for (const fs::path& folder : folder_lists.recent_folders) {
        if (!folder.is_absolute()) continue;
        std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(folder, true);
        if (!metadata || metadata->type != platform::DirectoryEntryType::Directory) continue;
        last = folder;
        break;
      }
      if (!last) {
        open_page(NativeLocationKind::Home);
        break;
      }
      tab_bar.tabs.push_back(
          {native_tab_title(NativeLocationKind::Folder, *last), *last, id, NativeLocationKind::Folder});
      tab_bar.active_tab_id = id;
      if (Status moved = navigate_to_with_history(*last); !moved) status.error_message = moved.error().display_text();
      break;
    }
  }
  status.status_message = native_text("status.new_tab_opened");
}

Result<NativeTabCloseOutcome> NativeQuillmereApp::close_tab(std::uint64_t id) {
  if (tab_bar.tabs.size() < 2) {
    status.status_message = native_text("status.close_window_requested");
    return NativeTabCloseOutcome::WindowMustClose;
  }
  const std::optional<std::size_t> index = tab_bar.index_of(id);
  if (!index) return fail(ErrorKind::NotFound, "tab not found");
  const bool was_active = id == tab_bar.active_tab_id;
  if (was_active) sync_active_tab_to_current_location();

  NativeQuillmereTab removed = tab_bar.tabs[*index];
  tab_bar.tabs.erase(tab_bar.tabs.begin() + static_cast<std::ptrdiff_t>(*index));
  tab_bar.left_tab_contents.forget(id);
  if (tab_bar.dragged_tab_id == id) tab_bar.dragged_tab_id.reset();
  if (was_active) {
    const std::size_t neighbour = std::min(*index, tab_bar.tabs.size() - 1);
    if (Status activated = activate_tab(tab_bar.tabs[neighbour].id); !activated) {
      // The closed tab can still be reopened; the neighbour that could not
      // be shown takes the location the window still shows, so that the
      // active tab and the window agree.
      tab_bar.closed_tabs.push_back(std::move(removed));
      tab_bar.active_tab_id = tab_bar.tabs[neighbour].id;
      sync_active_tab_to_current_location();
      return std::unexpected(activated.error());
    }
  }
  const std::string title = removed.title;
  tab_bar.closed_tabs.push_back(std::move(removed));
  status.show_status(native_format_text("status.tab_closed", {{"title", title}}));
  return NativeTabCloseOutcome::WindowStaysOpen;
}

Status NativeQuillmereApp::restore_closed_tab() {
  if (tab_bar.closed_tabs.empty()) {
    status.show_status(native_text("status.no_closed_tabs"));
    return {};
  }
  NativeQuillmereTab tab = std::move(tab_bar.closed_tabs.back());
  tab_bar.closed_tabs.pop_back();
  sync_active_tab_to_current_location();
  tab.id = tab_bar.take_next_tab_id();
  const std::string title = tab.title;
  const std::uint64_t id = tab.id;
  tab_bar.tabs.push_back(std::move(tab));
  if (Status activated = activate_tab(id); !activated) return activated;
  status.status_message = native_format_text("status.tab_restored", {{"title", title}});
  return {};
}

namespace {

// The index of the active tab, or the first when the active id went missing.
std::size_t active_index(const NativeTabBarState& tab_bar) {
  return tab_bar.index_of(tab_bar.active_tab_id).value_or(0);
}

}  // namespace

Status NativeQuillmereApp::activate_next_tab() {
  const std::size_t count = tab_bar.tabs.size();
  if (count < 2) {
    status.status_message = native_text("status.only_one_tab");
    return {};
  }
  return activate_tab(tab_bar.tabs[(active_index(tab_bar) + 1) % count].id);
}

Status NativeQuillmereApp::activate_previous_tab() {
  const std::size_t count = tab_bar.tabs.size();
  if (count < 2) {
    status.status_message = native_text("status.only_one_tab");
    return {};
  }
  const std::size_t active = active_index(tab_bar);
  return activate_tab(tab_bar.tabs[active == 0 ? count - 1 : active - 1].id);
}

Status NativeQuillmereApp::activate_tab_number(std::size_t number) {
  if (number < 1 || number > tab_bar.tabs.size()) {
    status.status_message = native_format_text("status.tab_not_open", {{"number", std::to_string(number)}});
    return {};
  }
  return activate_tab(tab_bar.tabs[number - 1].id);
}

void NativeQuillmereApp::start_tab_drag(std::uint64_t id) {
  const NativeQuillmereTab* tab = tab_bar.find(id);
  if (tab == nullptr) {
    tab_bar.dragged_tab_id.reset();
    return;
  }
  tab_bar.dragged_tab_id = id;
  status.show_status(native_format_text("status.tab_ready", {{"title", tab->title}}));
}

bool NativeQuillmereApp::drop_tab_drag_on(std::uint64_t target) {
  const std::optional<std::uint64_t> dragged = std::exchange(tab_bar.dragged_tab_id, std::nullopt);
  if (!dragged) return false;
  const NativeQuillmereTab* source_tab = tab_bar.find(*dragged);
  const NativeQuillmereTab* target_tab = tab_bar.find(target);
  if (source_tab == nullptr || target_tab == nullptr) return false;
  const std::string source_title = source_tab->title;
  const std::string target_title = target_tab->title;
  if (!tab_bar.move_tab_before(*dragged, target)) return false;
  status.show_status(native_format_text("status.tab_moved", {{"source", source_title}, {"target", target_title}}));
  return true;
}

namespace {

// Exactly one selected item, and it a folder (links followed).
Result<fs::path> selected_folder_for_container_open(const std::vector<fs::path>& selected) {
  if (selected.size() != 1) {
    return fail(ErrorKind::InvalidInput, "select exactly one folder to open in a new tab or window");
  }
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(selected.front(), true);
  if (!metadata) return fail_errno(metadata.error());
  if (metadata->type != platform::DirectoryEntryType::Directory) {
    return fail(ErrorKind::InvalidInput, "selected item is not a folder");
  }
  return selected.front();
}

}  // namespace

Status NativeQuillmereApp::open_selected_folder_in_new_tab() {
  Result<fs::path> folder = selected_folder_for_container_open(state.selected_paths);
  if (!folder) return std::unexpected(folder.error());
  const fs::path target = *folder;  // the selection goes with the listing
  // The tab the selection was made in keeps what it shows; then the listing,
  // so that a folder that cannot be listed opens no tab.
  sync_active_tab_to_current_location();
  if (Status listed = state.navigate_to(target); !listed) return listed;
  const std::uint64_t id = tab_bar.take_next_tab_id();
  tab_bar.tabs.push_back(
      {native_tab_title(NativeLocationKind::Folder, target), target, id, NativeLocationKind::Folder});
  tab_bar.active_tab_id = id;
  location_kind = NativeLocationKind::Folder;
  leave_location_interactions(*this);
  restart_current_folder_watcher();
  sync_address_bar_to_current_path();
  sync_active_tab_to_current_location();
  status.show_status(native_format_text("status.opened_new_tab", {{"name", native_path_title(target)}}));
  return {};
}

Result<fs::path> NativeQuillmereApp::selected_folder_new_window_request() {
  Result<fs::path> folder = selected_folder_for_container_open(state.selected_paths);
  if (!folder) return folder;
  status.show_status(native_format_text("status.new_window_requested", {{"name", native_path_title(*folder)}}));
  return folder;
}

}  // namespace quillmere::native
