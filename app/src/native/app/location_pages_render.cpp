// Drawing the Home, Gallery, Locations (This PC) and Network pages in the
// file workspace, from the displayed entries, and acting on what their items
// did: a click selects (Shift for a range, Control or Super to toggle), a
// double-click opens, a secondary click selects the item under the pointer
// and opens the items' context menu (on This PC, Eject for a volume).

#include <imgui.h>

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/item_kind_visual.h"
#include "native/file_list_gallery/gallery_workspace.h"
#include "native/file_list_locations/locations_workspace.h"
#include "native/file_list_locations/volume_space.h"
#include "native/theme/visuals.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace {

NativeSelectionMode selection_mode_of_click() {
  const ImGuiIO& io = ImGui::GetIO();
  return io.KeyShift                 ? NativeSelectionMode::Range
         : io.KeyCtrl || io.KeySuper ? NativeSelectionMode::Toggle
                                     : NativeSelectionMode::Replace;
}

void take_page_responses(NativeQuillmereApp& app, NativeEntryList entries,
                         std::span<const NativeWorkspaceItemResponse> responses,
                         std::vector<NativeQuillmereCommand>& raised) {
  NativeQuillmereState& state = app.state;
  for (const NativeWorkspaceItemResponse& response : responses) {
    if (response.index >= entries.size()) continue;
    const std::filesystem::path path = entries[response.index].path();
    const bool selected = std::any_of(state.selected_paths.begin(), state.selected_paths.end(),
                                      [&](const std::filesystem::path& shown) { return paths_equal(shown, path); });
    if (response.clicked) {
      state.select_path_with_mode(path, selection_mode_of_click());
      app.items_view.file_list_keyboard_focus = path;
    } else if (response.secondary_clicked && !selected) {
      state.select_path_with_mode(path, NativeSelectionMode::Replace);
      app.items_view.file_list_keyboard_focus = path;
    }
    if (response.double_clicked) {
      state.select_path_with_mode(path, NativeSelectionMode::Replace);
      raised.push_back(NativeCommandKind::Open);
    }
  }
}

}  // namespace

void NativeQuillmereApp::show_location_page_workspace(std::vector<NativeQuillmereCommand>& raised) {
  if (location_kind == NativeLocationKind::Home) {
    // Home is the ordinary view of its entries under the "Recent" heading.
    show_home_workspace([&] { show_items_in_view_mode(raised, file_workspace_bottom_gap()); });
    return;
  }
  const ImVec2 size(0, std::max(ImGui::GetContentRegionAvail().y, 1.0f));
  const ImVec2 page_min = ImGui::GetCursorScreenPos();
  const ImVec2 page_max(page_min.x + ImGui::GetContentRegionAvail().x, page_min.y + size.y);
  if (!ImGui::BeginChild("native_file_workspace_scroll", size, false, native_child_fill_flags_on_window())) {
    ImGui::EndChild();
    return;
  }
  // A copy for the page to draw from (the pages hold at most 200 entries).
  Result<const NativeFolderEntries*> source = location_page_entries();
  const bool waiting = source && *source == nullptr;
  Result<std::vector<FileEntry>> entries = displayed_entries();
  const NativeEntryList shown =
      entries ? NativeEntryList(*entries) : NativeEntryList();
  const std::span<const std::filesystem::path> selection = state.selected_paths;

  if (location_kind == NativeLocationKind::Gallery) {
    NativeGalleryWorkspace page;
    page.entries = &entries;
    page.waiting = waiting;
    page.query = search_box.search_query;
    page.preferred_icon_view_mode = file_view.preferred_icon_view_mode;
    page.selection = selection;
    page.view_options = folder_options.folder_options_view;
    page.is_dimmed = [this](const std::filesystem::path& path) {
      return state.is_cut_path(path) || entry_is_git_checkout_excluded(path);
    };
    page.visual = [this, mode = page.preferred_icon_view_mode](const FileEntry& entry, float) {
      show_item_picture_at_cursor(entry, mode);
    };
    NativeGalleryWorkspaceFrame frame = show_gallery_workspace(page);
    if (frame.page_size) items_view.file_list_page_size = *frame.page_size;
    if (frame.column_count) items_view.file_list_column_count = *frame.column_count;
    take_page_responses(*this, shown, frame.responses, raised);
  } else {
    NativeLocationsWorkspace page;
    page.entries = &entries;
    page.waiting = waiting;
    page.query = search_box.search_query;
    page.selection = selection;
    page.show_drive_letters = folder_options.folder_options_view.show_drive_letters;
    // The capacity service's last value, or GIO's for its shares: a tile
    // never waits for a volume.
    page.space = native_volume_space_lookup_with_gio_mounts(volumes.gio_network.mounts, native_volume_space_lookup(false));
    const bool searching = !trim_unicode_whitespace(search_box.search_query).empty();
    page.visual = [searching](const FileEntry& entry, float side) {
      show_item_kind_visual(entry, side, !searching);
    };
    page.hover_text = [this](const FileEntry& entry) { return file_entry_hover_text(entry); };
    // A search result is the Content view's entry, with its clicks, drags
    // and double-click open.
    page.content_tile = [this](const FileEntry& entry, bool, float width, float height) {
      show_tile_entry(entry, width, height, true);
    };
    begin_items_view_frame();
    NativeLocationsWorkspaceFrame frame = location_kind == NativeLocationKind::Network
                                              ? show_network_workspace(page)
                                              : show_this_pc_workspace(page);
    finish_items_view_frame();
    if (frame.command) raised.push_back(*frame.command);
    items_view.file_list_column_count = 1;
    take_page_responses(*this, shown, frame.responses, raised);
  }
  ImGui::EndChild();
  show_items_area_context_menu(page_min, page_max, raised);
}

}  // namespace quillmere::native
