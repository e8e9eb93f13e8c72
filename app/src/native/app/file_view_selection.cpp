// The Items view's keyboard selection and type-ahead as operations of the
// window: each asks for the displayed entries afresh and runs the rule of
// native/file_list on the folder state's selection and the view's cursors.

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/file_entry_order.h"
#include "native/file_list/keyboard_commands.h"
#include "native/file_list/typeahead_selection.h"

namespace quillmere::native {

Result<std::vector<FileEntry>> NativeQuillmereApp::displayed_entries() const {
  // Until the view options, filters and searches shape the list, the Items
  // view shows the current folder's entries in view order.
  if (location_kind != NativeLocationKind::Folder) return std::vector<FileEntry>{};
  std::vector<FileEntry> entries = state.entries.list();
  sort_file_entries_for_view(entries, sort_descending, sort_key);
  return entries;
}

Result<NativeQuillmereApp::DisplayedEntriesView> NativeQuillmereApp::displayed_entries_view() {
  auto& cache = displayed_entries_cache;
  // Other locations show no entries of the folder: generation 0 stands for none.
  const std::uint64_t source = location_kind == NativeLocationKind::Folder ? state.entries.generation() : 0;
  const bool same_order = cache.valid && cache.location_kind == location_kind && cache.sort_key == sort_key &&
                          cache.sort_descending == sort_descending && cache.source_generation == source;
  if (!same_order) {
    auto displayed = displayed_entries();
    if (!displayed) return std::unexpected(displayed.error());
    cache.source_generation = source;
    cache.location_kind = location_kind;
    cache.sort_key = sort_key;
    cache.sort_descending = sort_descending;
    cache.displayed = std::move(*displayed);
  }
  if (!same_order || !cache.valid || cache.group_key != group_key) {
    cache.group_key = group_key;
    cache.groups = grouped_file_entries_for_view(cache.displayed, group_key, sort_descending, sort_key);
  }
  cache.valid = true;
  return DisplayedEntriesView{cache.displayed, cache.groups};
}

NativeItemsViewSelection NativeQuillmereApp::items_view_selection() {
  return {
      state.selected_paths,
      state.focus_path,
      state.anchor_path,
      [this](const std::filesystem::path& path, NativeSelectionMode mode) { state.select_path_with_mode(path, mode); },
      file_list_keyboard_focus,
      file_list_scroll_target,
      status_message,
      error_message};
}

NativeItemsViewContext NativeQuillmereApp::items_view_context() const {
  return {location_kind, view_mode, file_list_page_size, file_list_column_count, folder_options_view};
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::run_file_list_keyboard_command(
    const NativeQuillmereCommand& command) {
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  auto selection = items_view_selection();
  auto landed = run_items_view_keyboard_command(command, shown->entries, selection, items_view_context());
  return landed ? *landed : std::nullopt;
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::move_file_list_focus(bool forward) {
  return run_file_list_keyboard_command(NativeQuillmereCommand::move_file_list_focus(forward));
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::move_file_list_focus_to_edge(bool to_first) {
  return run_file_list_keyboard_command(NativeQuillmereCommand::move_file_list_focus_to_edge(to_first));
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::select_offset_displayed_entry_with_endpoint_mode(
    bool forward, NativeSelectionMode mode, bool from_keyboard_focus, std::uint32_t step) {
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  auto selection = items_view_selection();
  return native::select_offset_displayed_entry_with_endpoint_mode(shown->entries, selection, items_view_context(),
                                                                  forward, mode, from_keyboard_focus, step);
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::select_grid_row_displayed_entry(bool forward) {
  return run_file_list_keyboard_command(forward ? NativeCommandKind::SelectNextGridRowItem
                                                : NativeCommandKind::SelectPreviousGridRowItem);
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::select_paged_displayed_entry_with_mode(
    bool forward, NativeSelectionMode mode) {
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  auto selection = items_view_selection();
  return native::select_paged_displayed_entry_with_mode(shown->entries, selection, items_view_context(), forward, mode);
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::select_edge_displayed_entry_with_endpoint_mode(
    bool to_first, NativeSelectionMode mode, bool from_keyboard_focus) {
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  auto selection = items_view_selection();
  return native::select_edge_displayed_entry_with_endpoint_mode(shown->entries, selection, items_view_context(),
                                                                to_first, mode, from_keyboard_focus);
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::toggle_focused_displayed_entry_selection() {
  return run_file_list_keyboard_command(NativeCommandKind::ToggleFocusedItemSelection);
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::select_displayed_entry_by_typeahead_text(
    std::string_view text, NativeInstant now) {
  if (!accept_typeahead_text(typeahead, text, now)) return std::nullopt;
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  auto selection = items_view_selection();
  return select_displayed_entry_by_typeahead_query(shown->entries, selection, folder_options_view, typeahead);
}

}  // namespace quillmere::native
