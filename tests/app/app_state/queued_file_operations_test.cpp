/*
 * Drives the queue of file operations held in a state: entries are added as Pending, started one
 * at a time and completed by id. Trash, permanent delete and paste commands feed that queue, and
 * cancelling takes Pending entries out of turn. The tests play the worker themselves, calling
 * start_next_pending_operation and then complete_running_operation, so files are queued here but
 * not moved or copied. An entry has to be started before it can be completed. The first two tests
 * use made-up paths, while the later ones need real folders because those commands look at the
 * disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/support/temp_folder.h"
#include "native/app_state/native_quillmere_state.h"
#include "paths/file_url.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;
using State = QueuedFileOperationState;

// Gives the states in queue order, so one comparison covers the whole queue.
std::vector<State> states_of(const NativeQuillmereState& state) {
  std::vector<State> states;
  for (const auto& entry : state.operation_queue.entries) states.push_back(entry.state);
  return states;
}

// Neither path has to exist, since the tests using it follow the queue's bookkeeping alone.
FileOperation copy_of(const char* name) {
  return {fs::path("/src") / name, fs::path("/dst") / name, FileOperationKind::Copy};
}

TEST(QueuedFileOperations, BatchesAppendBehindOpenEntriesAndReplaceAFinishedHistory) {
  NativeQuillmereState state = NativeQuillmereState::from_entries("/dst", {});
  EXPECT_EQ(state.enqueue_file_operations({copy_of("a"), copy_of("b")}), 2u);
  auto first = state.start_next_pending_operation();
  ASSERT_TRUE(first);
  // The first member of the returned pair is the entry's id, and ids count from 1.
  EXPECT_EQ(first->first, 1u);
  // Appended behind the open entries, ids going on.
  state.enqueue_file_operations({copy_of("c")});
  EXPECT_EQ(state.operation_queue.entries.back().id, 3u);
  // The running entry's destination is listed along with the pending ones.
  EXPECT_EQ(state.queued_operation_destinations(), (Paths{"/dst/a", "/dst/b", "/dst/c"}));

  ASSERT_TRUE(state.complete_running_operation(1));
  // A finished entry stays in the queue, so completing it twice reports "not running", while the
  // unknown id 99 reports "not found".
  auto repeated = state.complete_running_operation(1);
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error().message(), "queued file operation is not running");
  EXPECT_EQ(state.complete_running_operation(99).error().message(), "queued file operation not found");

  // The next Pending entry skips finished and running ones.
  EXPECT_EQ(state.start_next_pending_operation()->first, 2u);
  EXPECT_EQ(state.start_next_pending_operation()->first, 3u);
  // Entries 2 and 3 are still running, but nothing is Pending, so there is nothing to start.
  EXPECT_FALSE(state.start_next_pending_operation());
  ASSERT_TRUE(state.complete_running_operation(2));
  ASSERT_TRUE(state.complete_running_operation(3));

  // An empty batch changes nothing; a new one finds nothing open and drops the history.
  EXPECT_EQ(state.enqueue_file_operations({}), 0u);
  EXPECT_EQ(state.operation_queue.entries.size(), 3u);
  state.enqueue_file_operations({copy_of("d")});
  ASSERT_EQ(state.operation_queue.entries.size(), 1u);
  // Ids go on although the history was dropped: a, b and c had 1 to 3, so d gets 4 and an old id
  // cannot name a new entry.
  EXPECT_EQ(state.operation_queue.entries.front().id, 4u);
}

TEST(QueuedFileOperations, CancelTakesTheNewestPendingThenACutThenTheSelection) {
  NativeQuillmereState state = NativeQuillmereState::from_entries("/dst", {});
  state.enqueue_file_operations({copy_of("a"), copy_of("b"), copy_of("c")});
  state.clipboard = ClipboardPayload{{"file:///src/a"}, DropEffect::Move};
  // Pending entries, a cut and a selection now exist together, so the order in which cancelling
  // takes them shows.
  state.select_paths({"/dst/x"});
  auto cancelled = state.cancel_or_clear_interaction();
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->kind, NativeCancelInteractionOutcome::Kind::PendingOperationCancelled);
  EXPECT_EQ(cancelled->cancelled_count, 1u);
  ASSERT_TRUE(state.cancel_or_clear_interaction());
  // Two calls cancelled c and then b, one entry per call; cancelled entries keep their place in
  // the queue.
  EXPECT_EQ(states_of(state), (std::vector<State>{State::Pending, State::Cancelled, State::Cancelled}));

  // Only a running entry open: nothing else is tried.
  state.start_next_pending_operation();
  auto refused = state.cancel_or_clear_interaction();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "no pending file operation to cancel");
  EXPECT_TRUE(state.clipboard);
  // With entry 1 finished nothing is open, and cancelling can reach the cut. Completing this copy
  // of /src/a does not remove the cut of the same path.
  ASSERT_TRUE(state.complete_running_operation(1));

  EXPECT_EQ(state.cancel_or_clear_interaction()->kind, NativeCancelInteractionOutcome::Kind::CutCancelled);
  EXPECT_FALSE(state.clipboard);
  EXPECT_EQ(state.cancel_or_clear_interaction()->kind, NativeCancelInteractionOutcome::Kind::SelectionCleared);
  EXPECT_TRUE(state.selected_paths.empty());
  // A copied clipboard is left alone.
  state.clipboard = ClipboardPayload{{"file:///src/a"}, DropEffect::Copy};
  EXPECT_EQ(state.cancel_or_clear_interaction().error().message(),
            "no pending file operation, cut state, or selection to cancel");
  EXPECT_TRUE(state.clipboard);
}

TEST(QueuedFileOperations, TrashingMakesAPrivateTrashFolderAndDropsTheItemsFromTheSelection) {
  testing::TempFolder temp;
  const fs::path a = temp.file("f/a.txt", "a");
  const fs::path b = temp.file("f/b.txt", "b");
  const fs::path c = temp.file("f/c.txt", "c");
  const fs::path trash = temp / "home/.local/share/Trash";
  NativeQuillmereState state = NativeQuillmereState::from_entries(temp / "f", {});
  state.select_paths({a, b, c});
  // The anchor is put on an item about to be trashed, so it has to move.
  state.anchor_path = b;
  ASSERT_EQ(state.queue_paths_to_trash({a, b}, trash), 2u);
  struct stat info {};
  ASSERT_EQ(::stat(trash.c_str(), &info), 0);
  // st_mode also carries the file type, so the mask leaves the permission bits; 0700 gives access
  // to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(state.operation_queue.entries[1].operation.destination, trash / "files/b.txt");
  // The items leave the selection when they are queued, before any file has moved; focus and
  // anchor fall to c, the one left.
  EXPECT_EQ(state.selected_paths, (Paths{c}));
  EXPECT_EQ(state.focus_path, c);
  EXPECT_EQ(state.anchor_path, c);

  EXPECT_EQ(state.queue_paths_to_trash({}, trash).error().message(), "no selected file for delete command");
  // A permanent delete of an item that vanished queues nothing.
  auto vanished = state.queue_paths_for_permanent_delete({c, temp / "f/gone"});
  ASSERT_FALSE(vanished);
  EXPECT_EQ(vanished.error().kind(), ErrorKind::NotFound);
  EXPECT_EQ(state.operation_queue.entries.size(), 2u);
}

TEST(QueuedFileOperations, APasteClearsTheSelectionOnlyOnceQueued) {
  testing::TempFolder temp;
  const fs::path a = temp.file("src/a.txt", "a");
  // This file makes a paste of src/a.txt collide, while src/b.txt has no counterpart in dst.
  temp.file("dst/a.txt", "old");
  const fs::path b = temp.file("src/b.txt", "b");
  NativeQuillmereState state = NativeQuillmereState::from_entries(temp / "dst", {});
  state.select_paths({temp / "dst/a.txt"});

  EXPECT_EQ(state.queue_clipboard_paste_into_current_path().error().message(), "native clipboard is empty");
  state.clipboard = ClipboardPayload{ClipboardPayload::finder_paths({a, b}), DropEffect::Copy};
  // One collision refuses the whole paste: b could be copied, yet nothing is queued and the
  // selection stays.
  auto conflict = state.queue_clipboard_paste_into_current_path();
  ASSERT_FALSE(conflict);
  EXPECT_EQ(conflict.error().kind(), ErrorKind::AlreadyExists);
  EXPECT_EQ(state.selected_paths.size(), 1u);
  EXPECT_TRUE(state.operation_queue.entries.empty());

  EXPECT_EQ(state.queue_clipboard_paste_into_destination_dir(temp / "missing").error().message(),
            "paste destination is not a folder");
  // The last argument names the command in the error text, giving "drop destination" where a paste
  // says "paste destination".
  EXPECT_EQ(state.queue_payload_into_folder(*state.clipboard, a, "drop").error().message(),
            "drop destination is not a folder");

  state.clipboard = ClipboardPayload{ClipboardPayload::finder_paths({b}), DropEffect::Move};
  ASSERT_EQ(state.queue_clipboard_paste_into_current_path(), 1u);
  EXPECT_TRUE(state.selected_paths.empty());
  // The payload's Move effect decides the kind of the queued operation.
  EXPECT_EQ(state.operation_queue.entries.front().operation.kind, FileOperationKind::Move);
  // The cut stays until the move completes, which takes it out.
  ASSERT_TRUE(state.clipboard);
  state.start_next_pending_operation();
  ASSERT_TRUE(state.complete_running_operation(state.operation_queue.entries.front().id));
  EXPECT_FALSE(state.clipboard);
}

}  // namespace
}  // namespace quillmere::native
