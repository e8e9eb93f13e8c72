// The queue's runtime with real workers on temporary folders.

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <set>

#include "app/app/file_operation_test_app.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

using namespace testing_support;
using State = QueuedFileOperationState;

// Binary mode returns the bytes unchanged. A file that can't be opened gives an empty string, so
// comparing the result with non-empty text also checks that the file exists.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The states come in queue order and include finished entries, which stay in the queue. Comparing
// the whole vector therefore checks the number of entries as well as how each one ended.
std::vector<State> states_of(const NativeQuillmereApp& app) {
  std::vector<State> states;
  for (const auto& entry : app.state.operation_queue.entries) states.push_back(entry.state);
  return states;
}

// The order of the members matters: temp comes first because the initializers of the others use
// it. The tests declare a Folders before their app, so the app is destroyed while the folders are
// still there.
struct Folders {
  testing::TempFolder temp;
  fs::path src = temp.folder("src");
  fs::path dst = temp.folder("dst");
  // This is only a path and nothing is created here. It has the layout of a home trash, so trashed
  // items are looked up in its "files" folder under their own names.
  fs::path trash = temp / "home/.local/share/Trash";

  // Each file holds text made from its own name, so "a.txt" holds "content of a.txt" and a
  // mixed-up copy would show. The paths come back in the order of the names, which lets tests use
  // sources[i].
  std::vector<fs::path> files(std::initializer_list<const char*> names) {
    std::vector<fs::path> made;
    for (const char* name : names) made.push_back(temp.file(fs::path("src") / name, std::string("content of ") + name));
    return made;
  }
};

// Sets the clipboard state directly instead of going through a copy command, so a paste test
// depends only on the paste itself.
void copy_to_clipboard(NativeQuillmereApp& app, const std::vector<fs::path>& paths, DropEffect effect) {
  app.state.clipboard = ClipboardPayload{ClipboardPayload::finder_paths(paths), effect};
}

TEST(OperationRuntime, APasteOfThreeFilesIsOneBatchOneToastAndOneUndoEntry) {
  Folders f;
  auto sources = f.files({"a.txt", "b.txt", "c.txt"});
  auto app = window_on(f.dst, f.trash);
  copy_to_clipboard(*app, sources, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  ASSERT_TRUE(run_until_idle(*app));

  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    EXPECT_EQ(read(f.dst / name), std::string("content of ") + name);
  }
  EXPECT_EQ(states_of(*app), (std::vector<State>{State::Completed, State::Completed, State::Completed}));
  // An assertion that stops the test, because back() on an empty stack would be undefined
  // behaviour.
  ASSERT_EQ(app->undo.undo_history.undo_stack.size(), 1u);
  const UndoEntry& entry = app->undo.undo_history.undo_stack.back();
  EXPECT_EQ(entry.kind, UndoKind::Copy);
  // Three queue entries make one undo entry: the item count and the steps both reach three, while
  // the stack grows by one.
  EXPECT_EQ(entry.item_count, 3u);
  EXPECT_EQ(entry.steps.size(), 3u);
  EXPECT_EQ(app->status.toast->first, "3 items pasted.");
  // The batch that gathers results for the toast and the undo entry is gone once its last entry
  // has finished.
  EXPECT_FALSE(app->file_operations.file_operation_batch);
  EXPECT_FALSE(app->status.error_message);
}

TEST(OperationRuntime, OneOperationRunsAtATimeInQueueOrderWithTheCountSoFar) {
  Folders f;
  auto sources = f.files({"a.txt", "b.txt", "c.txt"});
  // Declared before the app so that it outlives it: the app holds an executor made from this gate,
  // and closing the app waits for its worker.
  GatedExecutor gate;
  auto app = window_on(f.dst, f.trash);
  app->file_operations.executor = gate.executor();
  copy_to_clipboard(*app, sources, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  // The first entry is already running here, yet it still counts as pending: none done, three
  // open.
  EXPECT_EQ(app->status.status_message, "0 items pasted. 3 queued items pending.");
  // Three entries were open when it started: the dialog shows at once.
  EXPECT_TRUE(app->operation_progress_summary(app->file_operations.running_file_operation->started));

  ASSERT_TRUE(gate.wait_started(1));
  gate.open_once();
  // The entry changes state when a frame picks up the worker's result, not at the moment the
  // worker ends, so frames have to run before the state is checked.
  ASSERT_TRUE(run_frames_until(*app, [&] { return app->state.operation_queue.entries[0].state == State::Completed; }));
  EXPECT_EQ(app->status.status_message, "1 item pasted. 2 queued items pending.");
  // Openings add up: two in a row let the second and third operations through, although the third
  // has not started yet.
  gate.open_once();
  gate.open_once();
  ASSERT_TRUE(run_until_idle(*app));
  const auto started = gate.started();
  ASSERT_EQ(started.size(), 3u);
  // The gate records operations as they start, so matching them with the sources by index proves
  // queue order. The size check above keeps the indexing in range.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(started[i].source, sources[i]);
}

TEST(OperationRuntime, ACancelReportsEveryEntryItStoppedAndKeepsThatCount) {
  Folders f;
  auto sources = f.files({"a", "b", "c", "d", "e"});
  GatedExecutor gate;
  auto app = window_on(f.dst, f.trash);
  app->file_operations.executor = gate.executor();
  copy_to_clipboard(*app, sources, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  // The first finishes; the cancel then stops the running one and three waiting.
  gate.open_once();
  ASSERT_TRUE(run_frames_until(*app, [&] { return app->state.operation_queue.entries[0].state == State::Completed; }));
  // Without this wait the cancel could come before the second worker has reached the gate. With it
  // there is one running entry and three waiting ones, which gives the four in the message.
  ASSERT_TRUE(gate.wait_started(2));
  // One call stops the running entry and the waiting ones together. The message is set at once,
  // before the running worker has answered the cancel.
  ASSERT_TRUE(app->cancel_latest_pending_file_work());
  EXPECT_EQ(app->status.status_message, "4 queued items cancelled.");
  ASSERT_TRUE(run_until_idle(*app));
  // The worker's own "1 cancelled" does not replace the larger count.
  EXPECT_EQ(app->status.status_message, "4 queued items cancelled.");
  EXPECT_EQ(states_of(*app), (std::vector<State>{State::Completed, State::Cancelled, State::Cancelled, State::Cancelled,
                                                 State::Cancelled}));
  EXPECT_FALSE(fs::exists(f.dst / "b"));
  // The batch keeps the step of the copy that finished.
  ASSERT_EQ(app->undo.undo_history.undo_stack.size(), 1u);
  // Only "a" was copied, so undo has one step; cancelled entries add none.
  EXPECT_EQ(app->undo.undo_history.undo_stack.back().steps.size(), 1u);
  EXPECT_EQ(app->request_background_file_operation_cancel().error().message(), "no running file operation to cancel");
}

// Builds a running operation by hand, with no thread behind it, to reach the state where a worker
// has gone without sending a result.
TEST(OperationRuntime, AWorkerThatEndsWithoutAResultFailsItsEntry) {
  Folders f;
  auto app = window_on(f.dst, f.trash);
  app->state.enqueue_file_operations({{f.src / "a", f.dst / "a", FileOperationKind::Move}});
  // Takes the entry out of the waiting state and gives its id and operation, which the hand-made
  // running operation must carry so that the failure lands on the right entry.
  auto [id, operation] = *app->state.start_next_pending_operation();
  // The sending half is moved into an inner scope and destroyed there. The receiver is then left
  // on a closed channel that never held a result.
  auto channel = platform::make_channel<Result<FileOperationOutcome>>();
  { auto dropped = std::move(channel.first); }
  app->file_operations.running_file_operation =
      NativeBackgroundFileOperation{.id = id,
                                    .operation = operation,
                                    .cancel = platform::make_cancel_flag(),
                                    .receiver = std::move(channel.second),
                                    .shared_progress = std::make_shared<NativeProgressSlot>(),
                                    .latest_progress = std::nullopt,
                                    .started = std::chrono::steady_clock::now(),
                                    .shown_at_once = false};
  // Draining is called directly, without a frame loop, so a single pass has to notice the closed
  // channel, clear the running operation and open the dialog.
  app->drain_background_file_operation_events();
  EXPECT_FALSE(app->file_operations.running_file_operation);
  EXPECT_EQ(states_of(*app), (std::vector<State>{State::Failed}));
  ASSERT_TRUE(app->file_operation_dialogs.file_operation_error_dialog);
  EXPECT_EQ(app->file_operation_dialogs.file_operation_error_dialog->error_text,
            "background file operation worker disconnected");
  // The action and the "Move failed." message follow the kind of the queued operation, which is
  // why this test uses a move where most others copy.
  EXPECT_EQ(app->file_operation_dialogs.file_operation_error_dialog->action, NativeFileOperationErrorAction::Move);
  EXPECT_EQ(app->status.status_message, "Move failed.");
}

TEST(OperationRuntime, AShortSingleFileOperationShowsNoProgressInItsFirst200Milliseconds) {
  Folders f;
  auto sources = f.files({"a.txt"});
  f.temp.folder("src/folder");
  GatedExecutor gate;
  auto app = window_on(f.dst, f.trash);
  app->file_operations.executor = gate.executor();
  copy_to_clipboard(*app, sources, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  // Copied by value because the running operation that owns it is gone once the copy finishes.
  const NativeInstant started = app->file_operations.running_file_operation->started;
  // The limit is inclusive: at 199 ms the summary is still hidden, at exactly 200 ms it is there.
  // The gate keeps the operation running, so only the time passed in makes the difference.
  EXPECT_FALSE(app->operation_progress_summary(started + 199ms));
  EXPECT_TRUE(app->operation_progress_summary(started + 200ms));
  gate.open_once();
  ASSERT_TRUE(run_until_idle(*app));
  // More than the delay may have passed by now, but with no running operation there is nothing to
  // summarize.
  EXPECT_FALSE(app->operation_progress_summary(std::chrono::steady_clock::now()));

  // A folder shows at once.
  copy_to_clipboard(*app, {f.src / "folder"}, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  // A single folder is shown with no time elapsed, unlike the single file above, so the number of
  // entries is not the only thing that skips the delay.
  EXPECT_TRUE(app->operation_progress_summary(app->file_operations.running_file_operation->started));
  gate.open_once();
  ASSERT_TRUE(run_until_idle(*app));
}

TEST(OperationRuntime, AFailureOpensTheErrorDialogWhichHoldsBackTheRest) {
  Folders f;
  auto sources = f.files({"a", "b", "c"});
  GatedExecutor gate;
  auto app = window_on(f.dst, f.trash);
  app->file_operations.executor = gate.executor();
  copy_to_clipboard(*app, sources, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  gate.open_once();
  ASSERT_TRUE(run_frames_until(*app, [&] { return app->state.operation_queue.entries[0].state == State::Completed; }));
  // The gate still holds the second copy, so the file is gone before the copy can read it and the
  // failure does not depend on timing.
  fs::remove(sources[1]);  // vanishes after it was planned
  gate.open_once();
  ASSERT_TRUE(
      run_frames_until(*app, [&] { return app->file_operation_dialogs.file_operation_error_dialog.has_value(); }));
  EXPECT_EQ(app->status.status_message, "Copy failed.");
  EXPECT_EQ(app->file_operation_dialogs.file_operation_error_dialog->target_text, sources[1].native());
  // The third waits while the dialog is open.
  gate.open_once();
  // The gate is already open for the third operation, so if it stays Pending through these frames,
  // the dialog is what holds it back.
  run_frames_for(*app, 200ms);
  EXPECT_EQ(states_of(*app), (std::vector<State>{State::Completed, State::Failed, State::Pending}));
  // Clearing the dialog is enough to let the queue go on; the next frames start the third entry
  // without another command.
  app->file_operation_dialogs.file_operation_error_dialog.reset();
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_EQ(states_of(*app), (std::vector<State>{State::Completed, State::Failed, State::Completed}));
  ASSERT_EQ(app->undo.undo_history.undo_stack.size(), 1u);
  // The batch survives the failure in its middle: "a" and "c" share one undo entry, and the failed
  // "b" is not counted.
  EXPECT_EQ(app->undo.undo_history.undo_stack.back().item_count, 2u);
}

TEST(OperationRuntime, ClosingTheWindowCancelsAndWaitsForTheRollback) {
  Folders f;
  auto sources = f.files({"a", "b"});
  // The executor captures this by reference and runs on the worker, so it is atomic and declared
  // before the app.
  std::atomic<bool> rolled_back = false;
  auto app = window_on(f.dst, f.trash);
  // Returns only after the cancel flag is set, so the test can end only if closing the window sets
  // that flag.
  app->file_operations.executor = [&](const FileOperation&, const fs::path&, const CancelFlag& cancel,
                                      const ProgressCallback&) -> Result<FileOperationOutcome> {
    while (!cancel.load()) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);  // taking back what it made
    rolled_back = true;
    return fail_cancelled();
  };
  copy_to_clipboard(*app, sources, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  // Destroying the app has to block until the worker returns. The flag is set about 100 ms after
  // the cancel, so a close that did not wait would reach the next check too early.
  app.reset();
  EXPECT_TRUE(rolled_back);
}

TEST(OperationRuntime, TheWindowSeesTheNewestReportOfAWorkerThatReportsFasterThanItDraws) {
  Folders f;
  auto sources = f.files({"a"});
  std::atomic<bool> reported = false;
  std::atomic<bool> release = false;
  auto app = window_on(f.dst, f.trash);
  app->file_operations.executor = [&](const FileOperation& operation, const fs::path& trash, const CancelFlag& cancel,
                                      const ProgressCallback& progress) -> Result<FileOperationOutcome> {
    FileOperationProgress report;
    report.total_items = 30000;
    // The bound is included, so this sends 30001 reports without a pause, and the last one has
    // completed_items equal to total_items.
    for (std::uint64_t item = 0; item <= report.total_items; ++item) {
      report.completed_items = item;
      report.current_path = operation.source / std::to_string(item);
      progress(report);
    }
    reported = true;
    while (!release.load()) std::this_thread::sleep_for(1ms);  // the copy is flushed
    // Hands over to the real executor with the same arguments, so the entry still ends as an
    // ordinary copy.
    return native_engine_file_operation_executor()(operation, trash, cancel, progress);
  };
  copy_to_clipboard(*app, sources, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  ASSERT_TRUE(run_frames_until(*app, [&] { return reported.load(); }));
  // The flag may turn true just after a frame has read the progress, so a few more frames are
  // needed to pick up the last report.
  run_frames_for(*app, 20ms);
  // A reference into the running operation. It is valid only while the worker is held, so the
  // checks come before release is set.
  const auto& shown = app->file_operations.running_file_operation->latest_progress;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->completed_items, 30000u);
  EXPECT_EQ(shown->current_path, sources[0] / "30000");
  release = true;
  ASSERT_TRUE(run_until_idle(*app));
}

TEST(OperationRuntime, ConflictsAreResolvedOneByOneIntoOneBatch) {
  Folders f;
  auto sources = f.files({"1", "2", "3", "4", "5"});
  f.temp.file("dst/2", "old 2");
  f.temp.file("dst/4", "old 4");
  auto app = window_on(f.dst, f.trash);
  copy_to_clipboard(*app, sources, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  ASSERT_TRUE(app->file_operation_dialogs.paste_conflict);
  EXPECT_EQ(app->file_operation_dialogs.paste_conflict->conflicts.size(), 2u);
  EXPECT_EQ(app->status.status_message, "Paste conflict pending.");
  // Nothing is queued while a conflict is open, not even "1", "3" and "5", which have none.
  EXPECT_TRUE(app->state.operation_queue.entries.empty());

  // Each call answers one conflict. Skip settles "2" and leaves "4", hence Pending; Replace then
  // settles the last one, which closes the dialog and queues the work.
  EXPECT_EQ(app->resolve_current_paste_conflict(PasteConflictChoice::Skip), NativePasteConflictResolution::Pending);
  EXPECT_EQ(app->resolve_current_paste_conflict(PasteConflictChoice::Replace), NativePasteConflictResolution::Resolved);
  EXPECT_FALSE(app->file_operation_dialogs.paste_conflict);
  // Five sources less the skipped "2" leave four operations. They are counted before any frame
  // runs.
  EXPECT_EQ(app->state.operation_queue.entries.size(), 4u);
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_EQ(read(f.dst / "2"), "old 2");
  EXPECT_EQ(read(f.dst / "4"), "content of 4");
  EXPECT_EQ(read(f.trash / "files" / "4"), "old 4");  // the replaced item went to the Trash
  EXPECT_EQ(app->status.toast->first, "4 items pasted.");
  EXPECT_EQ(app->resolve_current_paste_conflict(PasteConflictChoice::Skip).error().message(),
            "no pending paste conflict");
}

// Both sources are called x.txt but come from different folders, so a free name must avoid the
// files on disk, the queued operations and the other item of the same paste.
TEST(OperationRuntime, KeepBothForAllNeverGivesTwoItemsOrAQueuedOperationOneName) {
  Folders f;
  const fs::path first = f.temp.file("src/one/x.txt", "one");
  const fs::path second = f.temp.file("src/two/x.txt", "two");
  const fs::path held = f.temp.file("src/held.txt", "held");
  f.temp.file("dst/x.txt", "old");
  GatedExecutor gate;
  auto app = window_on(f.dst, f.trash);
  app->file_operations.executor = gate.executor();
  // A queued operation holds the name "x 2.txt".
  app->state.enqueue_file_operations({{held, f.dst / "x 2.txt", FileOperationKind::Copy}});
  ASSERT_TRUE(app->continue_pending_file_operation_with_completion(std::nullopt));
  copy_to_clipboard(*app, {first, second}, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  ASSERT_TRUE(app->file_operation_dialogs.paste_conflict);
  ASSERT_TRUE(app->resolve_pending_paste_conflict(PasteConflictChoice::KeepBoth));
  std::set<std::string> names;
  for (const auto& entry : app->state.operation_queue.entries) names.insert(entry.operation.destination.filename());
  // "x.txt" is on disk and "x 2.txt" is held, so the two pasted items get 3 and 4. A name given
  // twice would collapse in the set and leave fewer than three.
  EXPECT_EQ(names, (std::set<std::string>{"x 2.txt", "x 3.txt", "x 4.txt"}));
  // One opening for the held copy and one for each of the two pasted files.
  for (int i = 0; i < 3; ++i) gate.open_once();
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_EQ(read(f.dst / "x.txt"), "old");
}

TEST(OperationRuntime, KeepBothKeepsTheBytesOfANameThatIsNotUtf8) {
  Folders f;
  // The byte E9 followed by a space is not valid UTF-8. The space also ends the hex escape, which
  // would otherwise take in following hex digits.
  const fs::path source = f.temp.file("src/caf\xe9 menu.txt", "new");
  f.temp.file("dst/caf\xe9 menu.txt", "old");
  auto app = window_on(f.dst, f.trash);
  copy_to_clipboard(*app, {source}, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  ASSERT_TRUE(app->resolve_pending_paste_conflict(PasteConflictChoice::KeepBoth));
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_EQ(read(f.dst / "caf\xe9 menu.txt"), "old");
  // The number goes between the stem and the extension, and the odd byte in the stem is unchanged.
  EXPECT_EQ(read(f.dst / "caf\xe9 menu 2.txt"), "new");
  // Checks that the unreadable stem was not replaced by a plain "item".
  EXPECT_FALSE(fs::exists(f.dst / "item 2.txt"));
}

TEST(OperationRuntime, SkippingEveryConflictOrCancellingQueuesNothing) {
  Folders f;
  auto sources = f.files({"a", "b"});
  f.temp.file("dst/a");
  f.temp.file("dst/b");
  auto app = window_on(f.dst, f.trash);
  // Selects something first, so that the empty selection checked below is a result of the paste
  // and not the starting state.
  app->state.select_paths({f.dst / "a"});
  copy_to_clipboard(*app, sources, DropEffect::Copy);
  ASSERT_TRUE(app->paste_into_current_folder());
  app->file_operation_dialogs.paste_conflict_apply_to_all = true;
  // One Skip settles both conflicts. The paste still counts as done, with a message for zero
  // items, although nothing was queued.
  ASSERT_TRUE(app->resolve_pending_paste_conflict(PasteConflictChoice::Skip));
  EXPECT_TRUE(app->state.operation_queue.entries.empty());
  EXPECT_EQ(app->status.status_message, "0 items pasted.");
  EXPECT_TRUE(app->state.selected_paths.empty());

  // A drop that also had items without a conflict: cancelling queues none of them.
  auto more = f.files({"c"});
  ASSERT_TRUE(app->begin_drop_conflict(DragDropPayload::from_paths(DropEffect::Copy, {sources[0], more[0]}), f.dst));
  EXPECT_EQ(app->status.status_message, "Drop conflict pending.");
  // "a" is the conflict, and "c", which has none, waits in the dialog as the one ready operation.
  // Cancelling has to discard both.
  EXPECT_EQ(app->file_operation_dialogs.paste_conflict->operations.size(), 1u);
  app->cancel_pending_paste_conflict();
  EXPECT_EQ(app->status.status_message, "Paste conflict cancelled.");
  EXPECT_TRUE(app->state.operation_queue.entries.empty());
  EXPECT_FALSE(fs::exists(f.dst / "c"));
  // With "c" alone there is no conflict to show, so the call returns an error instead of opening
  // an empty dialog.
  EXPECT_EQ(app->begin_drop_conflict(DragDropPayload::from_paths(DropEffect::Copy, {more[0]}), f.dst).error().message(),
            "drop conflict could not be described");
}

TEST(OperationRuntime, ADropEndsWithItsDestinationInTheMessage) {
  Folders f;
  auto sources = f.files({"a", "b"});
  f.temp.file("dst/a", "old");
  auto app = window_on(f.dst, f.trash);
  ASSERT_TRUE(app->begin_drop_conflict(DragDropPayload::from_paths(DropEffect::Move, sources), f.dst));
  ASSERT_TRUE(app->resolve_pending_paste_conflict(PasteConflictChoice::KeepBoth));
  ASSERT_TRUE(run_until_idle(*app));
  // Both items count, the one renamed by KeepBoth and the one without a conflict. The folder
  // appears by its last name only, not its full path.
  EXPECT_EQ(app->status.toast->first, "2 dropped items moved to dst.");
  // A name without an extension gets the number at its end.
  EXPECT_TRUE(fs::exists(f.dst / "a 2"));
  EXPECT_FALSE(fs::exists(sources[0]));
  EXPECT_EQ(app->undo.undo_history.undo_stack.back().kind, UndoKind::Move);
}

// Files dropped onto the window: the whole frame loop runs, the folder watch
// and the listing that follows the copy included, and the drop's outcome is
// what the status line shows at the end; the next command lets the folder's
// own notices back.
TEST(OperationRuntime, ADropsOutcomeStaysOnTheStatusLineWhileTheFolderIsReadAgain) {
  Folders f;
  auto sources = f.files({"a", "b"});
  auto app = window_on(f.dst, f.trash);
  app->restart_current_folder_watcher();
  RecordingFrame frame;
  // Runs a frame before each check, so at least one frame has passed when it succeeds. After ten
  // seconds it gives up and returns false, so a stuck load fails the test instead of hanging it.
  const auto frames_until = [&](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      app->run_frame_logic(frame);
      if (done()) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  };
  // All four conditions are needed: the queue is done before the folder has been read again, and a
  // listing read too early may not hold both new files.
  const auto settled = [&] {
    return !app->file_work_is_running() && app->state.open_operation_count() == 0 &&
           !app->listing.awaits(f.dst) && app->state.entries.size() == 2;
  };

  shell::InputEventList events;
  // Each file arrives as its own event, yet the message at the end counts two, so the events of
  // one frame have to be gathered into one drop.
  for (const fs::path& source : sources) {
    shell::InputEvent event;
    event.kind = shell::InputEventKind::FileDropped;
    event.text = source.native();
    events.push_back(event);
  }
  // Taking the events collects the paths, and finishing the drop then starts the copy, so the
  // order of these two calls matters.
  app->take_frame_dropped_files(events);
  app->finish_frame_external_drop();
  ASSERT_TRUE(frames_until(settled));
  // Past the watch's merge of the new items, too.
  const auto until = std::chrono::steady_clock::now() + 400ms;
  // The result is ignored: this only keeps the frame loop going for 400 ms, so that late folder
  // notices get a chance to replace the message.
  frames_until([&] { return std::chrono::steady_clock::now() >= until; });
  ASSERT_TRUE(app->status.toast);
  EXPECT_EQ(app->status.toast->first, "2 dropped items copied to dst.");
  EXPECT_EQ(app->status.status_message, "2 dropped items copied to dst.");

  // A new command ends the hold of the drop's outcome on the status line, so the refresh text
  // replaces it at once.
  app->handle_ui_command(NativeCommandKind::Refresh);
  EXPECT_EQ(app->status.status_message, native_text("status.folder_refreshed"));
  app->start_background_directory_entries_load(f.dst);
  ASSERT_TRUE(frames_until([&] { return !app->listing.awaits(f.dst); }));
  // The same kind of load that left the drop's message alone may now write its own notice.
  EXPECT_EQ(app->status.status_message, native_text("status.folder_details_loaded"));
}

TEST(OperationRuntime, ADeleteGoesThroughItsConfirmationToTheTrash) {
  Folders f;
  const fs::path doomed = f.temp.file("dst/doomed.txt", "d");
  auto app = window_on(f.dst, f.trash);
  // The delete works on the current selection, so this has to come before the confirmation is
  // opened.
  app->state.select_paths({doomed});
  ASSERT_TRUE(app->begin_delete_confirmation(false));
  EXPECT_EQ(app->status.status_message, "Delete confirmation pending.");
  EXPECT_FALSE(app->file_operation_dialogs.delete_confirmation->permanent);
  app->cancel_pending_delete();
  EXPECT_EQ(app->status.status_message, "Delete cancelled.");
  // Cancelling discards the request, so a later confirm finds nothing to delete.
  EXPECT_EQ(app->confirm_pending_delete().error().message(), "no pending delete confirmation");

  ASSERT_TRUE(app->begin_delete_confirmation(false));
  ASSERT_TRUE(app->confirm_pending_delete());
  // Confirming queues the delete through the same runtime as a paste, so the message has the same
  // form: none done, one open.
  EXPECT_EQ(app->status.status_message, "0 items moved to Trash. 1 queued item pending.");
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_FALSE(fs::exists(doomed));
  EXPECT_TRUE(fs::exists(f.trash / "files" / "doomed.txt"));
  EXPECT_EQ(app->undo.undo_history.undo_stack.back().kind, UndoKind::Delete);

  // A permanent delete adds nothing to undo.
  const fs::path gone = f.temp.file("dst/gone.txt", "g");
  app->state.select_paths({gone});
  ASSERT_TRUE(app->begin_delete_confirmation(true));
  ASSERT_TRUE(app->confirm_pending_delete());
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_FALSE(fs::exists(gone));
  // The one entry left is the earlier move to the Trash; its count has not changed.
  EXPECT_EQ(app->undo.undo_history.undo_stack.size(), 1u);
  EXPECT_EQ(app->status.toast->first, "1 item permanently deleted.");
}

}  // namespace
}  // namespace quillmere::native
