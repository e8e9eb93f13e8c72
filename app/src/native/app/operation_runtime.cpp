// The queue's runtime: it starts the next waiting operation on a worker (one
// at a time), carries the worker's newest progress to the progress dialog,
// cancels on request, and when an operation ends updates its queue entry,
// the batch, the status line, the error dialog, the undo history and the
// listing. A paste or drop whose names conflict waits here in a conflict
// state until the user has chosen for each item.
//
// No queued operation starts while an undo or redo job or an item job runs,
// nor while a dialog that holds the queue back is open.

#include <algorithm>
#include <chrono>

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/shortcuts_drag/queued_cancel_count.h"
#include "operations/destination_reservations.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "undo/undo_run.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Follows symbolic links, so a link to a folder counts as one. A source that is missing or cannot
// be read counts as no folder.
bool source_is_existing_folder(const fs::path& path) {
  auto status = platform::followed_status(path);
  return status && status->is_directory();
}

}  // namespace

NativeQuillmereApp::~NativeQuillmereApp() {
  // Closing the window: the running workers are asked to stop, and the
  // window waits a few seconds for their rollback. Past that the engine's
  // own rollback still leaves nothing half-made; its result goes nowhere.
  if (file_operations.running_file_operation) {
    file_operations.running_file_operation->cancel->store(true);
    // Only waiting entries are changed here; the running one is left to its worker, which has just
    // been asked to stop.
    for (QueuedFileOperation& entry : state.operation_queue.entries) {
      if (entry.state == QueuedFileOperationState::Pending) entry.state = QueuedFileOperationState::Cancelled;
    }
  }
  // Both cancel flags are raised before the first wait, so the workers can roll back at the same
  // time instead of one after the other.
  if (file_operations.running_item_job) file_operations.running_item_job->cancel->store(true);
  // One deadline serves all the waits: if the limit were 5 seconds and the first worker took 2,
  // the next would get 3. The steady clock keeps a change of the system time from stretching or
  // cutting it.
  const auto deadline = std::chrono::steady_clock::now() + native_close_rollback_wait;
  auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  };
  if (file_operations.running_file_operation) {
    native_wait_for_worker(file_operations.running_file_operation->receiver, left());
  }
  if (file_operations.running_item_job) native_wait_for_worker(file_operations.running_item_job->receiver, left());
  if (undo.undo_job) native_wait_for_worker(undo.undo_job->receiver, left());
}

// True while a queued operation, an item job or an undo job exists. The queue starts nothing in
// that time, so these kinds of work do not change the same files side by side.
bool NativeQuillmereApp::file_work_is_running() const {
  return file_operations.running_file_operation || file_operations.running_item_job || undo.undo_job;
}

// While one of these dialogs is open, the frame step starts no waiting operation. Nothing has to
// wake the queue afterwards, because the condition is tested again on each run of that step.
bool NativeQuillmereApp::modal_dialog_holds_file_operations() const {
  return file_operation_dialogs.delete_confirmation || file_operation_dialogs.paste_conflict ||
         file_operation_dialogs.file_operation_error_dialog;
}

// Makes stale what was read from disk before the work: tree rows, trash entries, search results
// and the current folder's listing. The outcome must already be on the status line when this is
// called, because it is copied from there.
void NativeQuillmereApp::refresh_after_file_change() {
  drop_navigation_tree_rows();
  trash_view.trash_entries_snapshot.reset();
  trash_view.filtered.reset();
  invalidate_search_results();
  // The work's outcome stays on the status line while the folder is read again.
  status.held_outcome = status.status_message;
  start_background_directory_entries_load(state.current_path);
}

// Joins the completion to the batch and starts the next waiting operation if no other work runs.
// Finding work under way or nothing waiting is no error; run_file_operation_workers calls this
// again later.
Status NativeQuillmereApp::continue_pending_file_operation_with_completion(
    std::optional<NativeFileOperationCompletion> completion) {
  // This comes before the test for running work, so items queued during an operation still join
  // the batch. The operations must already be in the queue: with none open the completion is
  // dropped.
  if (completion && state.open_operation_count() > 0) join_file_operation_batch(std::move(*completion));
  if (file_work_is_running()) return {};
  std::optional<std::pair<std::uint64_t, FileOperation>> next = state.start_next_pending_operation();
  if (!next) return {};
  auto& [id, operation] = *next;
  // An operation started without a completion, as from the frame step, still needs a batch to
  // count it and collect its undo steps; its label then comes from the kind of operation.
  if (!file_operations.file_operation_batch) {
    join_file_operation_batch(NativeFileOperationCompletion::key(native_batch_label_key(operation.kind)));
  }
  // Several open operations or a folder are likely to take long, so their progress skips the
  // delay. This must be worked out before the operation is moved into the worker on the next line.
  const bool shown_at_once = state.open_operation_count() >= 2 || source_is_existing_folder(operation.source);
  file_operations.running_file_operation = native_start_background_file_operation(
      id, std::move(operation), trash_folder, shown_at_once, now(), file_operations.executor);
  status.error_message.reset();
  return {};
}

// Takes what the worker has sent without waiting for it. Progress is read first and kept until
// newer progress arrives, so a frame without news still shows the last known state.
void NativeQuillmereApp::drain_background_file_operation_events() {
  if (!file_operations.running_file_operation) return;
  NativeBackgroundFileOperation& running = *file_operations.running_file_operation;
  if (std::optional<FileOperationProgress> progress = running.shared_progress->take()) {
    running.latest_progress = std::move(progress);
  }
  // The result is asked for before the disconnect is tested, since a worker may send its result
  // and end at once. Finishing resets the optional that running refers to, hence the immediate
  // return.
  if (std::optional<Result<FileOperationOutcome>> result = running.receiver.try_receive()) {
    finish_background_file_operation(std::move(*result));
    return;
  }
  // The worker ended without sending a result. Turning this into an error lets the entry become
  // failed; otherwise it would count as running for good and block the queue.
  if (running.receiver.status() == platform::ReceiveStatus::Disconnected) {
    finish_background_file_operation(
        std::unexpected(IoError::make(ErrorKind::BrokenPipe, "background file operation worker disconnected")));
  }
}

// Settles the ended operation in one of three ways: success counts towards the batch, an
// interruption marks the entry cancelled without a dialog, and any other error marks it failed and
// opens the error dialog. Afterwards the batch is closed if nothing is left open.
void NativeQuillmereApp::finish_background_file_operation(Result<FileOperationOutcome> result) {
  if (!file_operations.running_file_operation) return;
  // The operation is moved out and its slot emptied first, so file_work_is_running no longer
  // counts it during the steps below. The local copy keeps the operation alive for the references
  // taken from it.
  const NativeBackgroundFileOperation running = [&] {
    NativeBackgroundFileOperation taken = std::move(*file_operations.running_file_operation);
    file_operations.running_file_operation.reset();
    return taken;
  }();
  const FileOperation& operation = running.operation;
  const NativeFileOperationErrorAction action = native_error_action_for_operation(operation.kind);
  // The entry is looked up by id at the moment it is needed, and may be missing from the queue;
  // callers must allow for null.
  auto entry_of = [&]() -> QueuedFileOperation* {
    for (QueuedFileOperation& entry : state.operation_queue.entries) {
      if (entry.id == running.id) return &entry;
    }
    return nullptr;
  };

  if (result) {
    // Noted beforehand because completing the operation can empty a clipboard that held a cut; the
    // comparison further down needs the earlier state.
    const bool cut_before = state.clipboard && state.clipboard->effect == DropEffect::Move;
    if (Status completed = state.complete_running_operation(running.id); !completed) {
      begin_file_operation_error_dialog(action, operation.source, completed.error());
    } else {
      NativeFileOperationBatch* batch =
          file_operations.file_operation_batch ? &*file_operations.file_operation_batch : nullptr;
      if (batch)
        native_add_operation_steps_to_batch(*batch, operation.kind, undo_steps_for_operation(operation, *result));
      // The cut was used up by this operation. Recording the change count last seen on the
      // pasteboard as ignored keeps the same content from counting as a new cut.
      if (cut_before && !state.clipboard) {
        clipboard_drag.pasteboard.ignored_change_count = clipboard_drag.pasteboard.last_seen_change_count;
      }
      if (batch) {
        // For three items, the first success gives a count of 1 with 2 open and shows progress;
        // the third gives 3 with 0 open and closes the batch.
        batch->item_count += 1;
        const std::size_t open = state.open_operation_count();
        // A batch that came from a drop is labelled with its destination instead of a status key,
        // so its progress text uses the general word for dropped items.
        const std::string_view key =
            batch->label.is_destination() ? std::string_view("status.action.dropped") : batch->label.status_key;
        if (open > 0) {
          status.status_message = format_operation_progress(batch->item_count, key, open);
        } else {
          // Taking the batch out ends the life of what the batch pointer refers to; from here on
          // only the local value may be used.
          NativeFileOperationBatch finished = std::move(*file_operations.file_operation_batch);
          file_operations.file_operation_batch.reset();
          if (finished.label.is_destination()) {
            // The closing line of a drop says whether the items were moved or copied and names the
            // folder, which the progress lines before it do not.
            status.status_message = native_count_text(
                finished.item_count, "status.drop_completed_one", "status.drop_completed",
                {{"action", native_text(finished.label.effect == DropEffect::Move ? "status.action.moved"
                                                                                  : "status.action.copied")},
                 {"destination", native_path_title(finished.label.destination)}});
          } else {
            status.status_message = format_operation_progress(finished.item_count, finished.label.status_key, 0);
          }
          if (finished.item_count > 0) show_current_status_toast();
          record_file_operation_batch_undo(std::move(finished));
        }
      }
      status.error_message.reset();
    }
  } else if (result.error().kind() == ErrorKind::Interrupted) {
    // Only an entry still marked running may become cancelled; any other state, or a missing
    // entry, is reported as an error and left unchanged.
    QueuedFileOperation* entry = entry_of();
    if (entry && entry->state == QueuedFileOperationState::Running) {
      entry->state = QueuedFileOperationState::Cancelled;
      // A cancel that stopped more than this one keeps its larger count.
      const std::uint64_t count = std::max<std::uint64_t>(file_operations.reported_cancel_count.value_or(1), 1);
      status.status_message = format_queued_cancel_count(count);
      status.error_message.reset();
    } else {
      status.error_message = entry ? "queued file operation is not running" : "queued file operation not found";
    }
  } else {
    if (QueuedFileOperation* entry = entry_of(); entry && entry->state == QueuedFileOperationState::Running) {
      entry->state = QueuedFileOperationState::Failed;
    }
    begin_file_operation_error_dialog(action, operation.source, result.error());
  }
  // The count belongs to the operation that has just ended. Left in place, it would give a later
  // cancel too large a number.
  file_operations.reported_cancel_count.reset();

  const std::size_t open = state.open_operation_count();
  // A success that ends the queue has already closed its batch above. This catches a queue whose
  // last operation was cancelled or failed: if two of three items were done, their steps still
  // reach the undo history.
  if (open == 0 && file_operations.file_operation_batch) {
    NativeFileOperationBatch finished = std::move(*file_operations.file_operation_batch);
    file_operations.file_operation_batch.reset();
    record_file_operation_batch_undo(std::move(finished));
  }
  // Successes refresh only once the queue is empty, so a paste of a hundred files does not read
  // the folder a hundred times. A failure or cancel refreshes at once, even with operations
  // waiting.
  if (!result || open == 0) refresh_after_file_change();
}

// Describes the work for the progress dialog; an empty result means that no dialog is due. An item
// job is looked at first, and when there is one the queue is not considered.
std::optional<NativeOperationProgressSummary> NativeQuillmereApp::operation_progress_summary(NativeInstant now) const {
  if (const auto& job = file_operations.running_item_job) {
    const auto elapsed = now - job->started;
    // Jobs that end within the delay never show a dialog, which would only flash up and vanish.
    if (elapsed < native_progress_dialog_delay) return std::nullopt;
    const char* action = job->kind == NativeItemJobKind::Compress  ? "undo.kind.compress"
                         : job->kind == NativeItemJobKind::Extract ? "undo.kind.extract"
                                                                   : "undo.kind.rename";
    return native_single_job_progress_summary(native_text(action), job->source, job->destination, job->latest_progress,
                                              std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed));
  }
  const auto& running = file_operations.running_file_operation;
  if (!running)
    return native_operation_progress_summary_with_progress(state.operation_queue, std::nullopt, std::nullopt);
  const auto elapsed = now - running->started;
  // The delay is skipped for operations marked at their start as likely to take long.
  if (!running->shown_at_once && elapsed < native_progress_dialog_delay) return std::nullopt;
  return native_operation_progress_summary_with_progress(state.operation_queue, running->latest_progress,
                                                         std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed));
}

void NativeQuillmereApp::join_file_operation_batch(NativeFileOperationCompletion completion) {
  native_join_file_operation_batch(file_operations.file_operation_batch, std::move(completion));
}

// Takes the batch over for good. If no undo entry can be made from it, the history stays as it is.
void NativeQuillmereApp::record_file_operation_batch_undo(NativeFileOperationBatch batch) {
  if (std::optional<UndoEntry> entry = native_file_operation_batch_undo_entry(std::move(batch))) {
    undo.undo_history.record(std::move(*entry));
  }
}

// Only raises the flag for the running work and returns; the worker notices it later, and its
// result then arrives through the usual draining. Without a running item job or operation it fails
// and leaves the queue alone.
Result<std::uint64_t> NativeQuillmereApp::request_background_file_operation_cancel() {
  if (file_operations.running_item_job) {
    file_operations.running_item_job->cancel->store(true);
  } else if (file_operations.running_file_operation) {
    file_operations.running_file_operation->cancel->store(true);
  } else {
    return fail(ErrorKind::InvalidInput, "no running file operation to cancel");
  }
  // What waits behind it (a paste queued while an archive was made) stops too.
  std::uint64_t count = 1;
  for (QueuedFileOperation& entry : state.operation_queue.entries) {
    if (entry.state != QueuedFileOperationState::Pending) continue;
    entry.state = QueuedFileOperationState::Cancelled;
    ++count;
  }
  // Keeps the largest count across repeated requests. After a first request that stopped 5, a
  // second finds nothing waiting and returns 1, but the status line must still say 5 when the
  // worker ends.
  file_operations.reported_cancel_count = std::max(file_operations.reported_cancel_count.value_or(0), count);
  return count;
}

// Sets dialog, status line and error sentence from the same error, replacing what they held
// before. While the dialog is open, modal_dialog_holds_file_operations keeps the frame step from
// starting waiting operations.
void NativeQuillmereApp::begin_file_operation_error_dialog(NativeFileOperationErrorAction action, const fs::path& path,
                                                           const IoError& error) {
  file_operation_dialogs.file_operation_error_dialog =
      native_file_operation_error_dialog_for_io_error(action, path, error);
  status.status_message = failed_status(action);
  status.error_message = native_file_operation_error_sentence(action, path, error);
}

// The dialog receives all refused items, while the error sentence has room for one and takes the
// first. The test for an empty list also guards that access to the first element.
void NativeQuillmereApp::begin_trash_restore_error_dialog(std::span<const std::pair<fs::path, IoError>> refused) {
  if (refused.empty()) return;
  file_operation_dialogs.file_operation_error_dialog = native_trash_restore_error_dialog(refused);
  status.status_message = failed_status(NativeFileOperationErrorAction::Restore);
  status.error_message = native_file_operation_error_sentence(NativeFileOperationErrorAction::Restore,
                                                              refused.front().first, refused.front().second);
}

// The error carries no path of its own, so one is chosen for the dialog: the first clipboard item
// if its URL can be decoded, otherwise the current folder.
void NativeQuillmereApp::begin_clipboard_file_operation_error_dialog(const IoError& error) {
  fs::path path = state.current_path;
  if (state.clipboard && !state.clipboard->urls.empty()) {
    if (std::optional<std::string> decoded = native_file_url_path_for_dialog(state.clipboard->urls.front())) {
      path = *decoded;
    }
  }
  begin_file_operation_error_dialog(NativeFileOperationErrorAction::Paste, path, error);
}

// Results are drained before the queue is looked at, so the end of one operation lets the next
// start in the same frame. Running item and undo jobs are tested inside the call that starts it.
void NativeQuillmereApp::run_file_operation_workers(shell::WindowFrame& frame) {
  drain_background_file_operation_events();
  drain_background_item_job();
  if (state.open_operation_count() > 0 && !file_operations.running_file_operation &&
      !modal_dialog_holds_file_operations()) {
    (void)continue_pending_file_operation_with_completion(std::nullopt);
  }
  // The progress dialog moves with the worker; an undo job is polled often.
  if (file_work_is_running()) frame.request_repaint_after(std::chrono::milliseconds(16));
}

// Undo results are taken once the workers have been drained, and the waiting rename click comes
// last, so it meets the state those steps left.
void NativeQuillmereApp::run_file_operation_frame_steps(shell::WindowFrame& frame, NativeInstant now) {
  run_file_operation_workers(frame);
  take_undo_job_result(now);
  take_pending_rename_click(frame, now);
}

// -- Paste and drop conflicts

namespace {

// Adds the destinations chosen so far to those of the queue. They are not queued yet, so without
// this a new name could collide with one given a moment earlier.
std::vector<fs::path> reserved_with(std::vector<fs::path> reserved, const std::vector<FileOperation>& operations) {
  for (const FileOperation& operation : operations) reserved.push_back(operation.destination);
  return reserved;
}

}  // namespace

Status NativeQuillmereApp::begin_paste_conflict() { return begin_paste_conflict_for_destination(state.current_path); }

namespace {

// Splits the payload into operations that can run as they are and conflicts that need a choice,
// and keeps both in the dialog's state. Nothing is queued yet, not even the items without a
// conflict.
Status begin_conflict(NativeQuillmereApp& app, const ClipboardPayload& payload, const fs::path& destination,
                      std::string_view action_key, std::string_view pending_key, std::string_view none_message) {
  // Files of waiting operations may not exist yet, so looking at the disk alone would miss their
  // names.
  const std::vector<fs::path> reserved = app.state.queued_operation_destinations();
  Result<PasteAnalysis> analysis = PastePlan::analyze_destination_avoiding(payload, destination, reserved);
  if (!analysis) return std::unexpected(analysis.error());
  // This is called for names thought to conflict; an empty list leaves nothing to ask, so it is
  // reported as a failure and no dialog opens.
  if (analysis->conflicts.empty()) return fail(ErrorKind::AlreadyExists, std::string(none_message));
  app.file_operation_dialogs.paste_conflict = NativePasteConflictState{.destination = destination,
                                                                       .operations = std::move(analysis->operations),
                                                                       .conflicts = std::move(analysis->conflicts),
                                                                       .action_key = action_key,
                                                                       .effect = payload.effect};
  // Each new set of conflicts starts with the choice applying to one item only, whatever was
  // ticked for the set before.
  app.file_operation_dialogs.paste_conflict_apply_to_all = false;
  app.status.status_message = native_text(pending_key);
  return {};
}

}  // namespace

Status NativeQuillmereApp::begin_paste_conflict_for_destination(const fs::path& destination) {
  if (!state.clipboard) return fail(ErrorKind::InvalidInput, "native clipboard is empty");
  const ClipboardPayload payload = *state.clipboard;
  return begin_conflict(*this, payload, destination, "status.action.pasted", "status.paste_conflict_pending",
                        "paste conflict could not be described");
}

// The dragged paths are turned into a clipboard payload, so that drops and pastes share one
// analysis. Keys and messages are all that differ.
Status NativeQuillmereApp::begin_drop_conflict(const DragDropPayload& drag, const fs::path& destination) {
  const ClipboardPayload payload{.urls = ClipboardPayload::finder_paths(drag.paths), .effect = drag.effect};
  return begin_conflict(*this, payload, destination, "status.action.dropped", "status.drop_conflict_pending",
                        "drop conflict could not be described");
}

namespace {

// The common end of both ways to resolve conflicts: queues the collected operations, starts the
// queue and writes the status line. If each item was skipped and none was free of conflict,
// nothing is queued and no batch is joined.
void execute_resolved_paste_conflict(NativeQuillmereApp& app, NativePasteConflictState resolved) {
  if (!resolved.operations.empty()) {
    // Queuing must come first, because the completion joins the batch only when there are open
    // operations.
    app.state.enqueue_file_operations(std::move(resolved.operations));
    // A drop passes on its destination and effect, which the closing line needs to say what was
    // moved or copied where; a paste needs only its key.
    const NativeFileOperationCompletion completion =
        resolved.action_key == "status.action.dropped"
            ? NativeFileOperationCompletion::drop(resolved.destination, resolved.effect)
            : NativeFileOperationCompletion::key(resolved.action_key);
    (void)app.continue_pending_file_operation_with_completion(completion);
  }
  app.state.clear_selection();
  // Written after the start, so it shows none done and the number of operations then open, in
  // place of the pending conflict text.
  app.status.status_message = format_operation_progress(0, resolved.action_key, app.state.open_operation_count());
  app.status.error_message.reset();
}

}  // namespace

// Applies the choice to the first conflict only. With three conflicts, two calls return Pending
// and the third returns Resolved and queues the whole set together.
Result<NativePasteConflictResolution> NativeQuillmereApp::resolve_current_paste_conflict(PasteConflictChoice choice) {
  if (!file_operation_dialogs.paste_conflict) return fail(ErrorKind::InvalidInput, "no pending paste conflict");
  // The state is taken out of the dialog and put back only if conflicts remain, so the dialog is
  // already closed when the operations are queued.
  NativePasteConflictState pending = std::move(*file_operation_dialogs.paste_conflict);
  file_operation_dialogs.paste_conflict.reset();
  if (pending.conflicts.empty()) return fail(ErrorKind::InvalidInput, "no conflict to resolve");
  const PasteConflict conflict = pending.conflicts.front();
  pending.conflicts.erase(pending.conflicts.begin());
  const std::vector<fs::path> reserved = reserved_with(state.queued_operation_destinations(), pending.operations);
  // A choice may yield no operation; the item is then left out while its conflict still counts as
  // settled.
  if (std::optional<FileOperation> operation = conflict.resolved_operation_avoiding(choice, reserved)) {
    pending.operations.push_back(std::move(*operation));
  }
  if (!pending.conflicts.empty()) {
    file_operation_dialogs.paste_conflict = std::move(pending);
    status.status_message = native_text("status.paste_conflict_pending");
    status.error_message.reset();
    return NativePasteConflictResolution::Pending;
  }
  execute_resolved_paste_conflict(*this, std::move(pending));
  return NativePasteConflictResolution::Resolved;
}

// Applies one choice to all remaining conflicts, including when some were settled singly before:
// their operations are already in the state and are queued with the rest.
Status NativeQuillmereApp::resolve_pending_paste_conflict(PasteConflictChoice choice) {
  if (!file_operation_dialogs.paste_conflict) return fail(ErrorKind::InvalidInput, "no pending paste conflict");
  NativePasteConflictState pending = std::move(*file_operation_dialogs.paste_conflict);
  file_operation_dialogs.paste_conflict.reset();
  const std::vector<fs::path> reserved = reserved_with(state.queued_operation_destinations(), pending.operations);
  if (choice == PasteConflictChoice::KeepBoth) {
    // One set of reservations for the whole list: each new name is reserved
    // before the next conflict asks for one, so two items kept both never
    // share a name, and thousands of conflicts cost one pass.
    DestinationReservations reservations = DestinationReservations::from_paths(reserved);
    for (const PasteConflict& conflict : pending.conflicts) {
      // The link itself is examined, not its target, so a link to a folder is named like a file. A
      // source that cannot be read is also treated as no folder.
      auto own = platform::link_status(conflict.source);
      const bool is_folder = own && own->is_directory();
      fs::path free = unique_destination_path_avoiding(conflict.destination, is_folder, reservations);
      reservations.insert(free);
      pending.operations.push_back({conflict.source, std::move(free), conflict.kind});
    }
  } else {
    for (const PasteConflict& conflict : pending.conflicts) {
      if (std::optional<FileOperation> operation = conflict.resolved_operation_avoiding(choice, reserved)) {
        pending.operations.push_back(std::move(*operation));
      }
    }
  }
  pending.conflicts.clear();
  execute_resolved_paste_conflict(*this, std::move(pending));
  return {};
}

// Drops the whole paste or drop, including the items without a conflict, since those were held
// only in this state and had not been queued. The clipboard is left as it is.
void NativeQuillmereApp::cancel_pending_paste_conflict() {
  file_operation_dialogs.paste_conflict.reset();
  status.status_message = native_text("status.paste_conflict_cancelled");
  status.error_message.reset();
}

}  // namespace quillmere::native
