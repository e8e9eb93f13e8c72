// The file commands of the window, as the command dispatch runs them: new
// folders and text documents (opened for renaming at once), shortcuts,
// Copy and Cut into the window's clipboard, Paste, the delete confirmation,
// and the file-operation part of the cancel command.

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/shortcuts_drag/queued_cancel_count.h"
#include "native/shortcuts_drag/shortcut_creation.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The new item is recorded for undo and its name field opens at once.
void after_new_item(NativeQuillmereApp& app, const fs::path& path, UndoKind kind, std::string_view status_key) {
  // One created step that counts as one item. Callers come here only after the item was made, so a
  // failed creation leaves no undo record and opens no name field.
  app.undo.undo_history.record(UndoEntry{{UndoCreatedStep{path}}, 1, kind});
  app.inline_rename.rename = NativeRenameState{path, native_rename_current_name(path)};
  app.status.status_message = native_text(status_key);
  app.status.error_message.reset();
}

}  // namespace

// On failure the error goes back to the caller before the undo history, the rename field or the
// status is touched.
Status NativeQuillmereApp::create_new_folder_command() {
  Result<fs::path> made = state.create_new_folder();
  if (!made) return std::unexpected(made.error());
  after_new_item(*this, *made, UndoKind::NewFolder, "status.new_folder_created");
  // Only a new folder does this, as the tree may have to show it; create_new_text_document_command
  // leaves the rows alone.
  drop_navigation_tree_rows();
  return {};
}

Status NativeQuillmereApp::create_new_text_document_command() {
  Result<fs::path> made = state.create_new_text_document();
  if (!made) return std::unexpected(made.error());
  after_new_item(*this, *made, UndoKind::NewFile, "status.new_text_document_created");
  return {};
}

Status NativeQuillmereApp::create_shortcut_command() {
  Result<std::size_t> made = state.create_shortcuts_for_selection();
  if (!made) return std::unexpected(made.error());
  // Each shortcut is three items; undoing it removes all that exist.
  UndoEntry entry{{}, *made, UndoKind::Shortcut};
  // After a successful creation the selection is read as the list of new shortcuts, so this loop
  // must run before anything else changes the selection. Two shortcuts give one undo entry with a
  // count of 2 and the steps of both.
  for (const fs::path& shortcut : state.selected_paths) {
    for (fs::path& path : native_shortcut_created_paths(shortcut))
      entry.steps.push_back(UndoCreatedStep{std::move(path)});
  }
  undo.undo_history.record(std::move(entry));
  status.status_message =
      format_item_count(*made, *made == 1 ? "status.action.shortcut_created" : "status.action.shortcuts_created");
  status.error_message.reset();
  sync_address_bar_to_current_path();
  restart_current_folder_watcher();
  return {};
}

// Words the message by what was copied, using only the entries already loaded for the current
// folder and never the disk. An empty list gives no message.
std::optional<std::string> NativeQuillmereApp::clipboard_copy_toast_message_for_paths(
    const std::vector<fs::path>& paths) const {
  if (paths.empty()) return std::nullopt;
  auto is_listed_folder = [&](const fs::path& path) {
    for (const FileEntry& entry : state.entries) {
      if (entry.path_is(path)) return entry.is_dir;
    }
    // A path that is not among the loaded entries counts as a file.
    return false;
  };
  if (paths.size() == 1) {
    const std::string name = native_path_title(paths.front());
    return native_format_text(
        is_listed_folder(paths.front()) ? "toast.clipboard.copied_folder" : "toast.clipboard.copied_file",
        {{"name", name}});
  }
  // Three paths with three folders among them use the folders text, with none the files text, and
  // with one or two the mixed text. The number shown is the total of 3 in each case.
  const std::size_t folders = static_cast<std::size_t>(std::count_if(paths.begin(), paths.end(), is_listed_folder));
  const char* key = folders == paths.size() ? "toast.clipboard.copied_folders"
                    : folders == 0          ? "toast.clipboard.copied_files"
                                            : "toast.clipboard.copied_mixed";
  return native_format_text(key, {{"count", std::to_string(paths.size())}});
}

// Fills the window's own clipboard and returns the plan for the desktop's; carrying out that plan
// is left to the caller.
Result<FinderPasteboardPlan> NativeQuillmereApp::copy_selection_to_clipboard(DropEffect effect) {
  // Only Move counts as a cut. Any other effect gets the wording of a copy, though the payload
  // keeps the effect as given.
  const bool cut = effect == DropEffect::Move;
  Result<std::vector<fs::path>> paths = selected_real_paths_for_file_payload(cut ? "cut" : "copy");
  if (!paths) return std::unexpected(paths.error());
  ClipboardPayload payload{.urls = ClipboardPayload::finder_paths(*paths), .effect = effect};
  // Built before the payload is stored, so a failure here leaves the earlier clipboard contents in
  // place. It must also come before the payload is moved from.
  Result<FinderPasteboardPlan> plan = FinderPasteboardPlan::from_payload(payload);
  if (!plan) return plan;
  state.clipboard = std::move(payload);
  status.status_message =
      format_item_count(paths->size(), cut ? "status.action.ready_to_move" : "status.action.ready_to_copy");
  // A cut shows its status line but no toast.
  if (!cut) {
    if (std::optional<std::string> toast = clipboard_copy_toast_message_for_paths(*paths)) {
      status.toast = std::pair(std::move(*toast), now());
    }
  }
  return plan;
}

Status NativeQuillmereApp::paste_into_current_folder() {
  // In the Trash and on pages such as Home the command is refused rather than pasting into
  // current_path.
  if (location_kind != NativeLocationKind::Folder) {
    return fail(ErrorKind::InvalidInput, "paste destination is not a folder");
  }
  return paste_into_folder(state.current_path);
}

// A refused queue ends in one of three ways: a name clash opens the conflict question, another
// failure of a cut opens the error dialog, and another failure of a copy goes back to the caller.
Status NativeQuillmereApp::paste_into_folder(const fs::path& folder) {
  Result<std::size_t> queued = state.queue_clipboard_paste_into_destination_dir(folder);
  if (queued) {
    (void)continue_pending_file_operation_with_completion(NativeFileOperationCompletion::key("status.action.pasted"));
    // Set after the work has been started, so the progress text, counting from 0, replaces any
    // status message set by that step.
    status.status_message = format_operation_progress(0, "status.action.pasted", state.open_operation_count());
    return {};
  }
  // An existing name is a question for the user and not an error, so it is taken out before the
  // other failures.
  if (queued.error().kind() == ErrorKind::AlreadyExists) return begin_paste_conflict_for_destination(folder);
  // The dialog now carries the error, so success is returned and the caller has nothing more to
  // report.
  if (state.clipboard && state.clipboard->effect == DropEffect::Move) {
    begin_clipboard_file_operation_error_dialog(queued.error());
    return {};
  }
  return std::unexpected(queued.error());
}

Status NativeQuillmereApp::run_file_transfer(const NativeFileTransferRequest& request) {
  // A paste: the window's clipboard is already in step with the desktop's.
  if (request.kind == NativeFileTransferKind::Paste) return paste_into_folder(request.destination);
  const DragDropPayload payload = DragDropPayload::from_paths(request.effect, request.sources);
  // A drop brings its own sources and effect and leaves the window's clipboard alone; a paste uses
  // only the destination of the request.
  Result<std::size_t> queued = state.queue_drop_payload_into_folder(payload, request.destination);
  if (queued) {
    // The drop's completion names where the items went ("2 dropped item
    // copied to Docs.").
    (void)continue_pending_file_operation_with_completion(
        NativeFileOperationCompletion::drop(request.destination, request.effect));
    status.status_message = format_operation_progress(0, "status.action.dropped", state.open_operation_count());
    status.error_message.reset();
    return {};
  }
  // The payload goes along because the dropped items are not on the clipboard, from which a paste
  // conflict could take them.
  if (queued.error().kind() == ErrorKind::AlreadyExists) return begin_drop_conflict(payload, request.destination);
  // Unlike a paste, a failed drop opens the dialog whether it was a copy or a move, and success is
  // returned since the dialog shows the error.
  begin_file_operation_error_dialog(NativeFileOperationErrorAction::Drop, request.destination, queued.error());
  return {};
}

Status NativeQuillmereApp::begin_delete_confirmation(bool permanent) {
  const bool in_trash = location_kind == NativeLocationKind::Trash;
  if (state.selected_paths.empty()) {
    return fail(ErrorKind::InvalidInput,
                permanent ? "no selected file for permanent delete command" : "no selected file for delete command");
  }
  // In the Trash every delete is permanent.
  const bool is_permanent = permanent || in_trash;
  // Nothing is deleted yet. The paths and the kind of delete wait here until
  // confirm_pending_delete or cancel_pending_delete takes them, so the kind stays as decided now
  // even if the location changes.
  file_operation_dialogs.delete_confirmation = NativeDeleteConfirmationState{state.selected_paths, is_permanent};
  status.status_message =
      native_text(is_permanent ? "status.permanent_delete_confirmation_pending" : "status.delete_confirmation_pending");
  return {};
}

Status NativeQuillmereApp::confirm_pending_delete() {
  if (!file_operation_dialogs.delete_confirmation) {
    return fail(ErrorKind::InvalidInput, "no pending delete confirmation");
  }
  NativeDeleteConfirmationState pending = std::move(*file_operation_dialogs.delete_confirmation);
  // Moving out of an optional leaves it engaged, so it is reset by hand. That happens before
  // queueing, so a failed delete is no longer pending and a second confirmation finds nothing to
  // run.
  file_operation_dialogs.delete_confirmation.reset();
  // The dialog names a single path: the first of the items, or the current folder when the list is
  // empty.
  const fs::path failed_path = pending.paths.empty() ? state.current_path : pending.paths.front();
  const std::string_view key = pending.permanent ? "status.action.permanently_deleted" : "status.action.moved_to_trash";
  Result<std::size_t> queued = pending.permanent ? state.queue_paths_for_permanent_delete(pending.paths)
                                                 : state.queue_paths_to_trash(pending.paths, trash_folder);
  // Here the error is both shown in the dialog and returned, so the caller sees the failure too.
  if (!queued) {
    begin_file_operation_error_dialog(NativeFileOperationErrorAction::Delete, failed_path, queued.error());
    return std::unexpected(queued.error());
  }
  // Emptying the Trash (or deleting in it) takes the records whose items
  // are gone along; each deleted item takes its own.
  if (pending.permanent && location_kind == NativeLocationKind::Trash) {
    (void)native_remove_trash_records_without_items(trash_folder, trash_volume_tops());
  }
  (void)continue_pending_file_operation_with_completion(NativeFileOperationCompletion::key(key));
  status.status_message = format_operation_progress(0, key, state.open_operation_count());
  status.error_message.reset();
  return {};
}

void NativeQuillmereApp::cancel_pending_delete() {
  file_operation_dialogs.delete_confirmation.reset();
  status.status_message = native_text("status.delete_cancelled");
  status.error_message.reset();
}

// Undoes one thing per call, the most immediate first: an open paste conflict, then running work,
// then whatever the state still holds. With a conflict open during a running operation, the first
// call closes the conflict and the second asks the operation to stop.
Status NativeQuillmereApp::cancel_latest_pending_file_work() {
  if (file_operation_dialogs.paste_conflict) {
    cancel_pending_paste_conflict();
    return {};
  }
  if (file_operations.running_file_operation || file_operations.running_item_job) {
    // This only requests the stop of background work; the status gives the number returned by the
    // request.
    Result<std::uint64_t> cancelled = request_background_file_operation_cancel();
    if (!cancelled) return std::unexpected(cancelled.error());
    status.status_message = format_queued_cancel_count(*cancelled);
    return {};
  }
  Result<NativeCancelInteractionOutcome> outcome = state.cancel_or_clear_interaction();
  if (!outcome) return std::unexpected(outcome.error());
  // The state decides what there was to cancel; this part only turns its answer into the matching
  // status message.
  switch (outcome->kind) {
    case NativeCancelInteractionOutcome::Kind::PendingOperationCancelled:
      status.status_message = format_queued_cancel_count(outcome->cancelled_count);
      break;
    case NativeCancelInteractionOutcome::Kind::CutCancelled:
      status.status_message = native_text("status.cut_cancelled");
      break;
    case NativeCancelInteractionOutcome::Kind::SelectionCleared:
      status.status_message = native_text("status.selection_cleared");
      break;
  }
  return {};
}

}  // namespace quillmere::native
