// The Trash as a location of its own: the desktop's trashes of every
// mounted volume merged with the folders earlier builds trashed into, each
// item with its deletion time; Restore (selected
// or all), Empty Trash, and the listing cached in a snapshot that is built
// on entering, by Refresh, and again after every operation or undo.

#include <imgui.h>

#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"
#include "operations/trash_plan.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "text/unicode_text.h"
#include "trash/trash_restore.h"

namespace quillmere::native {

namespace fs = std::filesystem;

// The applied query narrows the Trash by name or path, as it narrows a
// folder: typed text waits for Enter, and Escape or an empty box clears it.
std::string_view NativeQuillmereApp::trash_search_text() const {
  return trim_unicode_whitespace(search_box.search_query);
}

void NativeQuillmereApp::navigate_trash() {
  location_kind = NativeLocationKind::Trash;
  clear_current_folder_watcher();
  refresh_trash_entries_snapshot();
  search_box.search_query.clear();
  search_box.search_text.clear();
  address_bar.address_editing = false;
  address_bar.address_focus_requested = false;
  state.clear_selection();
  sync_address_bar_to_location();
  sync_active_tab_to_current_location();
  status.show_status(native_text("status.trash_selected"));
}

std::vector<fs::path> NativeQuillmereApp::trash_volume_tops() const {
  std::vector<fs::path> tops = volumes.this_pc_volume_roots;
  if (trash_view.mounted_volume_tops) {
    for (fs::path& top : trash_view.mounted_volume_tops()) tops.push_back(std::move(top));
  }
  return tops;
}

NativeTrashEntriesSnapshot NativeQuillmereApp::build_trash_entries_snapshot() const {
  return native_build_trash_entries_snapshot(trash_folder, earlier_trash_folder, trash_volume_tops());
}

const NativeTrashEntriesSnapshot& NativeQuillmereApp::current_trash_entries_snapshot() {
  if (!trash_view.trash_entries_snapshot) refresh_trash_entries_snapshot();
  return *trash_view.trash_entries_snapshot;
}

void NativeQuillmereApp::refresh_trash_entries_snapshot() {
  trash_view.trash_entries_snapshot = build_trash_entries_snapshot();
  trash_view.filtered.reset();
}

bool NativeQuillmereApp::keep_trash_watch_current() {
  if (location_kind != NativeLocationKind::Trash) {
    trash_view.watch.clear();
    return false;
  }
  // A trash read before its watch began is read once more.
  const bool added = trash_view.trash_entries_snapshot &&
                     trash_view.watch.watch_exactly(trash_view.trash_entries_snapshot->folders);
  if (!trash_view.watch.take_changed() && !added) return false;
  // Another program trashed or restored something: the next use reads the
  // trashes again.
  trash_view.trash_entries_snapshot.reset();
  trash_view.filtered.reset();
  return true;
}

Result<std::vector<FileEntry>> NativeQuillmereApp::trash_displayed_entries() {
  const NativeTrashEntriesSnapshot& snapshot = current_trash_entries_snapshot();
  if (snapshot.access_error) return fail(ErrorKind::Other, *snapshot.access_error);
  return native_trash_entries_matching(snapshot, trash_search_text());
}

Result<const NativeFolderEntries*> NativeQuillmereApp::trash_displayed_folder_entries() {
  const NativeTrashEntriesSnapshot& snapshot = current_trash_entries_snapshot();
  if (snapshot.access_error) return fail(ErrorKind::Other, *snapshot.access_error);
  const std::string text(trash_search_text());
  if (text.empty()) return &snapshot.entries;
  if (!trash_view.filtered || trash_view.filtered->first != text) {
    trash_view.filtered.emplace(text, NativeFolderEntries(native_trash_entries_matching(snapshot, text)));
  }
  return &trash_view.filtered->second;
}

Status NativeQuillmereApp::restore_from_trash(std::vector<fs::path> paths) {
  if (location_kind != NativeLocationKind::Trash) {
    return fail(ErrorKind::InvalidInput, "restore is only available in the Trash");
  }
  const NativeTrashEntriesSnapshot& snapshot = current_trash_entries_snapshot();
  // Each item is restored or refused on its own: one whose place cannot be
  // reached (a link or a file on the way, a folder that cannot be made)
  // stays in the Trash and is named in the error dialog, the others go back.
  std::vector<TrashRestoreItem> items;
  std::vector<std::pair<fs::path, IoError>> refused;
  std::size_t skipped = 0;
  for (fs::path& path : paths) {
    const NativeTrashOrigin* origin = snapshot.origin_of(path);
    Result<std::optional<fs::path>> place =
        origin ? prepare_trash_restore(origin->item) : Result<std::optional<fs::path>>();
    if (!place) {
      refused.emplace_back(std::move(path), std::move(place.error()));
    } else if (!*place) {
      ++skipped;
    } else {
      items.emplace_back(std::move(path), std::move(**place));
    }
  }
  if (!refused.empty()) begin_trash_restore_error_dialog(refused);
  if (items.empty()) {
    if (refused.empty()) status.status_message = native_text("status.trash_restore_unknown_only");
    return {};
  }
  const std::vector<fs::path> reserved = state.queued_operation_destinations();
  state.enqueue_file_operations(trash_restore_operations(items, reserved));
  state.clear_selection();
  (void)continue_pending_file_operation_with_completion(NativeFileOperationCompletion::key("status.action.restored"));
  if (skipped > 0) {
    const std::string text =
        native_format_text("status.trash_restore_skipped_unknown", {{"count", std::to_string(skipped)}});
    status.toast = std::pair(text, now());
  }
  return {};
}

Status NativeQuillmereApp::restore_selected_from_trash() { return restore_from_trash(state.selected_paths); }

Status NativeQuillmereApp::restore_all_from_trash() {
  std::vector<fs::path> paths;
  for (const FileEntry& entry : current_trash_entries_snapshot().entries) paths.push_back(entry.path());
  return restore_from_trash(std::move(paths));
}

bool NativeQuillmereApp::can_restore_selected_from_trash() {
  if (location_kind != NativeLocationKind::Trash || state.selected_paths.empty()) return false;
  const NativeTrashEntriesSnapshot& snapshot = current_trash_entries_snapshot();
  for (const fs::path& path : state.selected_paths) {
    const NativeTrashOrigin* origin = snapshot.origin_of(path);
    // A refused place is still offered: the restore says why.
    if (!origin) continue;
    if (auto place = trash_restore_location(origin->item); !place || *place) return true;
  }
  return false;
}

void NativeQuillmereApp::begin_empty_trash() {
  std::vector<fs::path> paths;
  for (const FileEntry& entry : current_trash_entries_snapshot().entries) paths.push_back(entry.path());
  if (paths.empty()) {
    // Records whose items are gone are no items, but other programs list
    // them: an empty Trash holds none.
    (void)native_remove_trash_records_without_items(trash_folder, trash_volume_tops());
    status.status_message = native_text("status.trash_already_empty");
    return;
  }
  file_operation_dialogs.delete_confirmation = NativeDeleteConfirmationState{std::move(paths), true};
  status.status_message = native_text("status.permanent_delete_confirmation_pending");
}

void NativeQuillmereApp::show_trash_title_row(std::vector<NativeQuillmereCommand>& raised) {
  const bool has_entries = !current_trash_entries_snapshot().entries.empty();
  const bool can_restore = can_restore_selected_from_trash();
  ImGui::TextUnformatted(native_text("location.trash").c_str());
  auto button = [&](const char* key, bool enabled, NativeCommandKind command) {
    ImGui::SameLine(0, 16);
    if (!enabled) ImGui::BeginDisabled();
    if (ImGui::Button(native_text(key).c_str())) raised.push_back(command);
    if (!enabled) ImGui::EndDisabled();
  };
  button("command.empty_trash", has_entries, NativeCommandKind::EmptyTrash);
  button("command.restore_all", has_entries, NativeCommandKind::RestoreAllFromTrash);
  button("command.restore_selected", can_restore, NativeCommandKind::RestoreFromTrash);
}

void NativeQuillmereApp::show_trash_workspace(std::vector<NativeQuillmereCommand>& raised) {
  show_trash_title_row(raised);
  ImGui::Separator();
  const NativeTrashEntriesSnapshot& snapshot = current_trash_entries_snapshot();
  if (snapshot.access_error) {
    ImGui::TextUnformatted(native_text("trash.access_denied").c_str());
    return;
  }
  // A home trash that is not used says why, above the other trashes' items.
  if (snapshot.unused_home_trash) ImGui::TextWrapped("%s", snapshot.unused_home_trash->c_str());
  auto shown = trash_displayed_entries();
  if (shown && shown->empty()) {
    const ImVec2 area_min = ImGui::GetCursorScreenPos();
    const bool searching = !trash_search_text().empty();
    ImGui::TextUnformatted(native_text(searching ? "status.no_search_results" : "trash.empty").c_str());
    // The empty listing still has the Trash's menu (Refresh, Undo, Redo).
    const ImVec2 window_min = ImGui::GetWindowPos();
    const ImVec2 content_max = ImGui::GetWindowContentRegionMax();
    show_items_area_context_menu(area_min, ImVec2(window_min.x + content_max.x, window_min.y + content_max.y), raised);
    return;
  }
  show_details_workspace(raised, file_workspace_bottom_gap());
}

}  // namespace quillmere::native
