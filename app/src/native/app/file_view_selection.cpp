// The Items view's keyboard selection and type-ahead as operations of the
// window: each asks for the displayed entries afresh and runs the rule of
// native/file_list on the folder state's selection and the view's cursors.

#include "native/app/native_quillmere_app.h"
#include "native/file_list/keyboard_commands.h"
#include "native/file_list/typeahead_selection.h"
#include "native/formatting_files/item_counts.h"
#include "paths/path_parts.h"

namespace quillmere::native {

Result<const NativeFolderEntries*> NativeQuillmereApp::search_displayed_folder_entries() const {
  if (!wanted_folder_search_key()) return nullptr;
  return native_window_search_shown(search, state.current_path);
}

NativeItemsViewSelection NativeQuillmereApp::items_view_selection() { return {state, items_view, status}; }

NativeItemsViewContext NativeQuillmereApp::items_view_context() const {
  return {location_kind, file_view.view_mode, items_view.file_list_page_size, items_view.file_list_column_count,
          folder_options.folder_options_view};
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::run_file_list_keyboard_command(
    const NativeQuillmereCommand& command) {
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  auto selection = items_view_selection();
  auto landed = run_items_view_keyboard_command(command, shown->entries, selection, items_view_context());
  return landed ? *landed : std::nullopt;
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::select_displayed_entry_by_typeahead_text(
    std::string_view text, NativeInstant now) {
  if (!accept_typeahead_text(items_view.typeahead, text, now)) return std::nullopt;
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  auto selection = items_view_selection();
  return select_displayed_entry_by_typeahead_query(shown->entries, selection, folder_options.folder_options_view,
                                                   items_view.typeahead);
}

Result<std::size_t> NativeQuillmereApp::select_all_displayed_entries() {
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  std::vector<std::filesystem::path> paths;
  paths.reserve(shown->entries.size());
  for (const FileEntry& entry : shown->entries) paths.push_back(entry.path());
  const std::size_t count = paths.size();
  // The keyboard's item keeps the focus, as in Windows; with none on a
  // listed item it goes to the first.
  const std::optional<std::filesystem::path> kept = items_view.file_list_keyboard_focus;
  const bool kept_listed =
      kept && std::ranges::any_of(paths, [&](const auto& path) { return paths_equal(path, *kept); });
  state.select_paths(std::move(paths));
  if (kept_listed) {
    state.focus_path = state.anchor_path = kept;
    items_view.file_list_keyboard_focus = kept;
  } else {
    items_view.file_list_keyboard_focus = state.focus_path;
    items_view.file_list_scroll_target = state.focus_path;
  }
  status.show_status(format_item_count(count, "status.action.selected"));
  return count;
}

Result<std::vector<std::filesystem::path>> NativeQuillmereApp::selected_real_paths_for_file_payload(
    std::string_view command_name) const {
  // Placeholders of items a Git checkout leaves off the disk are not files
  // to hand on.
  std::vector<std::filesystem::path> paths = selected_paths_excluding_git_checkout_excluded();
  if (paths.empty()) {
    return fail(ErrorKind::InvalidInput, "no selected real file for " + std::string(command_name) + " command");
  }
  return paths;
}

}  // namespace quillmere::native
