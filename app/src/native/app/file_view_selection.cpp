// The Items view's keyboard selection and type-ahead as operations of the
// window: each asks for the displayed entries afresh and runs the rule of
// native/file_list on the folder state's selection and the view's cursors.

#include "native/app/native_quillmere_app.h"

#include <functional>
#include <span>

#include "native/file_list/keyboard_commands.h"
#include "native/file_list/typeahead_selection.h"
#include "native/formatting_files/item_counts.h"
#include "paths/path_parts.h"
#include "shell/window_shell.h"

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

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::take_typeahead_key(std::string_view text,
                                                                                    NativeInstant at) {
  if (!accept_typeahead_text(items_view.typeahead, text, at)) return std::nullopt;
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  auto selection = items_view_selection();
  const NativeViewOptions& options = folder_options.folder_options_view;
  if (shown->entries.size() < typeahead_search.job_min_entries) {
    return select_displayed_entry_by_typeahead_query(shown->entries, selection, options, items_view.typeahead);
  }
  NativeTypeaheadRequest request = native_typeahead_request(shown->entries, selection, items_view.typeahead);
  if (!typeahead_search.wake) typeahead_search.wake = [] { shell::request_window_repaint_from_any_thread(); };
  typeahead_search.folder = state.current_path;
  native_start_typeahead_search(typeahead_search, std::move(*shown), options, std::move(request));
  return std::nullopt;
}

Result<std::optional<std::filesystem::path>> NativeQuillmereApp::select_displayed_entry_by_typeahead_text(
    std::string_view text, NativeInstant now) {
  if (typeahead_search.busy()) {
    typeahead_search.waiting.push_back({std::string(text), now});
    return std::nullopt;
  }
  return take_typeahead_key(text, now);
}

bool NativeQuillmereApp::take_typeahead_search_answer() {
  // Keys typed in a folder the window has left are not for the new one, and
  // the old list's index goes with them.
  if (!typeahead_search.folder.empty() && !paths_equal(typeahead_search.folder, state.current_path)) {
    typeahead_search.reset();
    return false;
  }
  std::optional<NativeTypeaheadAnswer> answer = typeahead_search.job.take();
  if (!answer) return false;
  native_keep_typeahead_index(typeahead_search, *answer);
  auto shown = displayed_entries_view();
  if (!shown) {
    status.error_message = shown.error().display_text();
    typeahead_search.waiting.clear();
    return true;
  }
  // The list changed while the job ran (the folder changed): the entry found
  // is taken where it is now.
  const bool same_list = native_typeahead_answer_is_for(*answer, *shown);
  const std::optional<std::size_t> found =
      same_list ? answer->found
                : native_displayed_entry_index(shown->entries, answer->found_path, answer->found);
  if (same_list || found) {
    auto selection = items_view_selection();
    native_apply_typeahead_match(shown->entries, selection, folder_options.folder_options_view, answer->request.query,
                                 found);
  } else if (!shown->entries.empty()) {
    // Nothing found, or what was found has gone: the same text in the new list.
    auto selection = items_view_selection();
    NativeTypeaheadRequest request = native_typeahead_request(shown->entries, selection, items_view.typeahead);
    native_start_typeahead_search(typeahead_search, std::move(*shown), folder_options.folder_options_view,
                                  std::move(request));
    return true;
  }
  // The keys typed meanwhile, in order, until one goes to a job again.
  while (!typeahead_search.job.running() && !typeahead_search.waiting.empty()) {
    NativeTypeaheadKey key = std::move(typeahead_search.waiting.front());
    typeahead_search.waiting.pop_front();
    if (auto landed = take_typeahead_key(key.text, key.at); !landed) {
      status.error_message = landed.error().display_text();
    }
  }
  return true;
}

Result<std::size_t> NativeQuillmereApp::select_all_displayed_entries() {
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  std::vector<std::filesystem::path> paths;
  paths.reserve(shown->entries.size());
  // Whether every shown entry is one of the folder's own (no placeholder,
  // no search hit): their paths are then listed as they are spelled.
  const std::span<const FileEntry> own = state.entries.list();
  bool all_own = location_kind == NativeLocationKind::Folder;
  for (const FileEntry& entry : shown->entries) {
    paths.push_back(entry.path());
    all_own = all_own && !std::less<const FileEntry*>{}(&entry, own.data()) &&
              std::less<const FileEntry*>{}(&entry, own.data() + own.size());
  }
  const std::size_t count = paths.size();
  // The keyboard's item keeps the focus, as in Windows; with none on a
  // listed item it goes to the first.
  const std::optional<std::filesystem::path> kept = items_view.file_list_keyboard_focus;
  const bool kept_listed =
      kept && std::ranges::any_of(paths, [&](const auto& path) { return paths_equal(path, *kept); });
  state.select_paths(std::move(paths));
  if (all_own) state.note_selection_listed();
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
