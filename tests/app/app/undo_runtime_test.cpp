// Undo and redo jobs end to end on temporary folders.

#include <gtest/gtest.h>

#include <functional>

#include "app/app/file_operation_test_app.h"
#include "native/file_operations/undo_job.h"

namespace quillmere::native {
namespace {

using namespace testing_support;

// The members are initialised in the order they are declared, so temp has to stay first: the other
// three paths are built from it.
struct Folders {
  testing::TempFolder temp;
  fs::path src = temp.folder("src");
  fs::path dst = temp.folder("dst");
  fs::path trash = temp / "home/.local/share/Trash";
};

// Follows one history entry through both stacks: the paste records it, the undo moves it to the
// redo stack, the redo moves it back. The argument of start_undo picks the direction, false for
// undo and true for redo.
TEST(UndoRuntime, APasteIsUndoneIntoTheTrashAndRedoneFromIt) {
  Folders f;
  std::vector<fs::path> sources;
  for (const char* name : {"a", "b", "c"}) sources.push_back(f.temp.file(fs::path("src") / name, name));
  auto app = window_on(f.dst, f.trash);
  app->state.clipboard = ClipboardPayload{ClipboardPayload::finder_paths(sources), DropEffect::Copy};
  ASSERT_TRUE(app->paste_into_current_folder());
  ASSERT_TRUE(run_until_idle(*app));

  ASSERT_TRUE(app->start_undo(false));
  // A second press while the job runs is refused.
  auto again = app->start_undo(false);
  // The refusal comes back as an error at once instead of being queued, so the first job is left
  // to finish alone.
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind(), ErrorKind::WouldBlock);
  EXPECT_EQ(again.error().message(), "Undo is available after the running file operation finishes.");
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_EQ(app->status.status_message, "Undid Copy (3 items)");
  EXPECT_EQ(app->status.toast->first, "Undid Copy (3 items)");
  EXPECT_FALSE(fs::exists(f.dst / "a"));
  EXPECT_TRUE(fs::exists(f.trash / "files" / "a"));
  EXPECT_TRUE(app->undo.undo_history.undo_stack.empty());
  // One entry covers the whole paste: three copied files make a single step in the history, not
  // three.
  ASSERT_EQ(app->undo.undo_history.redo_stack.size(), 1u);

  ASSERT_TRUE(app->start_undo(true));
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_EQ(app->status.status_message, "Redid Copy (3 items)");
  EXPECT_TRUE(fs::exists(f.dst / "c"));
  // The redo takes the files back out of the trash, so c leaves it; a fresh copy from src would
  // have left it there.
  EXPECT_FALSE(fs::exists(f.trash / "files" / "c"));
  EXPECT_EQ(app->undo.undo_history.undo_stack.size(), 1u);

  // An empty redo stack is not an error: the call succeeds, starts no job and only sets the status
  // message.
  ASSERT_TRUE(app->start_undo(true));
  EXPECT_EQ(app->status.status_message, "Nothing to redo.");
}

TEST(UndoRuntime, UndoWaitsForQueuedWorkAndQueuedWorkWaitsForUndo) {
  Folders f;
  const fs::path a = f.temp.file("src/a", "a");
  GatedExecutor gate;
  auto app = window_on(f.dst, f.trash);
  app->file_operations.executor = gate.executor();
  // Recorded by hand so that there is something to undo while the paste is held up. Without it a
  // refusal could not be told from an empty history. Neither b exists on disk, and the entry is
  // never replayed.
  app->undo.undo_history.record(UndoEntry{{UndoMoveStep{f.src / "b", f.dst / "b"}}, 1, UndoKind::Move});
  app->state.clipboard = ClipboardPayload{ClipboardPayload::finder_paths({a}), DropEffect::Copy};
  ASSERT_TRUE(app->paste_into_current_folder());
  EXPECT_EQ(app->start_undo(false).error().kind(), ErrorKind::WouldBlock);
  // A refused undo must leave its entry on the stack, or the user would lose it by pressing too
  // early.
  EXPECT_EQ(app->undo.undo_history.undo_stack.size(), 1u);
  gate.open_once();
  ASSERT_TRUE(run_until_idle(*app));

  // While an undo job runs, a newly queued operation does not start.
  std::atomic<bool> release = false;
  // Stands in for the real replay: it blocks until release is set, then hands the entry back with
  // no file touched. This keeps the undo job running for as long as the test needs.
  app->undo.replayer = [&](UndoEntry entry, bool, const fs::path&) {
    while (!release.load()) std::this_thread::sleep_for(1ms);
    return UndoRun{std::move(entry), {}};
  };
  ASSERT_TRUE(app->start_undo(false));
  app->state.enqueue_file_operations({{a, f.dst / "a again", FileOperationKind::Copy}});
  // Frames have to run here, since a queue that got no chance to start the copy would look pending
  // anyway.
  run_frames_for(*app, 100ms);
  EXPECT_EQ(app->state.operation_queue.entries.back().state, QueuedFileOperationState::Pending);
  // Both are needed before the wait: release ends the undo job, and the gate lets the queued copy
  // through once its turn comes.
  release = true;
  gate.open_once();
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_TRUE(fs::exists(f.dst / "a again"));
}

TEST(UndoRuntime, ADialogWhoseAnswerQueuesWorkHoldsUndoBack) {
  Folders f;
  auto app = window_on(f.dst, f.trash);
  app->undo.undo_history.record(UndoEntry{{UndoMoveStep{f.src / "b", f.dst / "b"}}, 1, UndoKind::Move});
  const std::function<void(NativeQuillmereApp&)> opened[] = {
      [](NativeQuillmereApp& app) { app.file_operation_dialogs.paste_conflict = NativePasteConflictState{}; },
      [](NativeQuillmereApp& app) { app.file_operation_dialogs.delete_confirmation = NativeDeleteConfirmationState{}; },
  };
  // Each dialog is opened alone and both are reset at the end of the round, so each is shown to
  // block undo without the other.
  for (const auto& open : opened) {
    open(*app);
    EXPECT_FALSE(app->undo_is_possible(false));
    EXPECT_EQ(app->start_undo(false).error().kind(), ErrorKind::WouldBlock);
    EXPECT_EQ(app->undo.undo_history.undo_stack.size(), 1u);
    app->file_operation_dialogs.paste_conflict.reset();
    app->file_operation_dialogs.delete_confirmation.reset();
  }
  // The same entry can be undone once the dialogs are gone.
  EXPECT_TRUE(app->undo_is_possible(false));
}

TEST(UndoRuntime, FailuresAreCountedAndTheFirstOneNamed) {
  Folders f;
  const fs::path a = f.temp.file("dst/a.txt", "a");
  const fs::path b = f.temp.file("dst/b.txt", "b");
  f.temp.file("src/b.txt", "taken");  // the former place of b is taken meanwhile
  auto app = window_on(f.dst, f.trash);
  // A step holds the former place first and the present one second; undo moves from the second to
  // the first. Here a.txt can go back, while b.txt finds its place occupied.
  app->undo.undo_history.record(
      UndoEntry{{UndoMoveStep{f.src / "a.txt", a}, UndoMoveStep{f.src / "b.txt", b}}, 2, UndoKind::Move});
  ASSERT_TRUE(app->start_undo(false));
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_EQ(app->status.status_message, "1 item(s) could not be undone — b.txt: destination already exists");
  EXPECT_TRUE(fs::exists(f.src / "a.txt"));
  // What was undone can be redone.
  ASSERT_EQ(app->undo.undo_history.redo_stack.size(), 1u);
  // Of the two recorded steps only that of a.txt was undone, so the redo entry is cut down to it;
  // b.txt never moved.
  EXPECT_EQ(app->undo.undo_history.redo_stack.back().steps.size(), 1u);
}

TEST(UndoRuntime, AJobWhoseWorkerStoppedLosesItsEntryAndSaysSo) {
  Folders f;
  auto app = window_on(f.dst, f.trash);
  auto channel = platform::make_channel<UndoRun>();
  { auto dropped = std::move(channel.first); }
  // The job is put in place directly, with no worker behind it. Its sender is already destroyed,
  // so the receiver can never deliver a result.
  app->undo.undo_job = NativeUndoJob{.label = "Move 'a'", .receiver = std::move(channel.second), .redo = false};
  app->take_undo_job_result(std::chrono::steady_clock::now());
  EXPECT_FALSE(app->undo.undo_job);
  EXPECT_EQ(app->status.status_message, "1 item(s) could not be undone — worker stopped");
  // The entry travels with the job, so when no result comes back there is nothing to return to
  // either stack.
  EXPECT_TRUE(app->undo.undo_history.undo_stack.empty());
  EXPECT_TRUE(app->undo.undo_history.redo_stack.empty());
}

// A single item is named by the last part of its path. A rename shows the new name, from the
// second path of its step: a.txt to b.txt gives 'b.txt'.
TEST(UndoRuntime, LabelsNameTheOneItemOrCountTheMany) {
  const struct {
    UndoEntry entry;
    const char* label;
  } cases[] = {
      {UndoEntry{{UndoMoveStep{"/x/a.txt", "/x/b.txt"}}, 1, UndoKind::Rename}, "Rename 'b.txt'"},
      {UndoEntry{{UndoMoveStep{"/x/a", "/t/a"}}, 1, UndoKind::Delete}, "Delete 'a'"},
      {UndoEntry{
           {UndoMoveStep{"/a", "/b/a"}, UndoMoveStep{"/c", "/b/c"}, UndoMoveStep{"/d", "/b/d"}}, 3, UndoKind::Move},
       "Move (3 items)"},
      // Conjoining jamo are shown composed.
      {UndoEntry{{UndoCreatedStep{"/x/\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"}}, 1, UndoKind::NewFolder},
       "New folder '\xED\x95\x9C'"},
  };
  for (const auto& c : cases) EXPECT_EQ(native_undo_action_label(c.entry), c.label);
}

}  // namespace
}  // namespace quillmere::native
