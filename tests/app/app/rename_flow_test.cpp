// The inline rename: open, commit, cancel, the undo entry it leaves, and a
// rename whose new name is on another volume.

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/app/file_operation_test_app.h"

namespace quillmere::native {
namespace {

using namespace testing_support;
using Paths = std::vector<fs::path>;

// Member order matters: dst and trash are initialised from temp, so temp has to be declared first.
// The trash member is only a path here.
struct Folders {
  testing::TempFolder temp;
  fs::path dst = temp.folder("dst");
  fs::path trash = temp / "home/.local/share/Trash";
};

// Builds a key press for handle_inline_rename_editor_response, so a test can commit the field
// without a real keyboard. With no argument no modifier is held.
shell::InputEvent enter(shell::Modifiers modifiers = {}) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::Key;
  event.key = shell::Key::Enter;
  event.pressed = true;
  event.modifiers = modifiers;
  return event;
}

// A name that is not UTF-8 is edited as its replaced form ("bad_��_name"):
// left as it was, it keeps its own bytes, and the texts name it that way.
TEST(RenameFlow, ANameThatIsNotUtf8KeepsItsBytesWhenLeftAlone) {
  Folders f;
  // Neither 0xFF nor 0xFE can occur in UTF-8, so each of the two bytes becomes its own U+FFFD in
  // the text checked below.
  const fs::path odd = f.temp.file("dst/bad_\xFF\xFE_name.txt", "a");
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({odd});
  ASSERT_TRUE(app->begin_rename_selected());
  EXPECT_EQ(app->inline_rename.rename->text, "bad_\uFFFD\uFFFD_name.txt");
  EXPECT_EQ(app->status.status_message, "Renaming bad_\uFFFD\uFFFD_name.txt.");
  // Handing the shown text back unchanged must return the old path. Taken literally, it would
  // rename the file to a name with two real U+FFFD characters and leave an undo entry.
  ASSERT_EQ(app->commit_active_rename(app->inline_rename.rename->text), odd);
  EXPECT_TRUE(fs::exists(odd));
  EXPECT_FALSE(fs::exists(f.dst / "bad_\uFFFD\uFFFD_name.txt"));
  EXPECT_TRUE(app->undo.undo_history.undo_stack.empty());
}

// Edited, it keeps the bytes the edit left alone: no U+FFFD is written.
TEST(RenameFlow, AnEditedNameThatIsNotUtf8KeepsTheBytesLeftAlone) {
  Folders f;
  const fs::path odd = f.temp.file("dst/bad_\xFF\xFE_name.txt", "a");
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({odd});
  ASSERT_TRUE(app->begin_rename_selected());
  // Only " 2" is new compared with the text in the field. The two U+FFFD around it are mapped back
  // to 0xFF and 0xFE, which gives the name expected below.
  const auto renamed = app->commit_active_rename("bad_\uFFFD\uFFFD_name 2.txt");
  ASSERT_TRUE(renamed) << renamed.error().display_text();
  EXPECT_EQ(*renamed, f.dst / "bad_\xFF\xFE_name 2.txt");
  EXPECT_TRUE(fs::exists(f.dst / "bad_\xFF\xFE_name 2.txt"));
  EXPECT_FALSE(fs::exists(f.dst / "bad_\uFFFD\uFFFD_name 2.txt"));
  EXPECT_FALSE(fs::exists(odd));
}

// One window goes through every step, so each relies on the state the last one left: the refused
// commit keeps the field open for the next, and the successful one selects the new path for the
// rename after it.
TEST(RenameFlow, ACommitRenamesSelectsRecordsAndReports) {
  Folders f;
  const fs::path a = f.temp.file("dst/a.txt", "a");
  f.temp.file("dst/taken.txt", "t");
  auto app = window_on(f.dst, f.trash);
  EXPECT_EQ(app->begin_rename_selected().error().message(), "rename requires exactly one selected file");
  app->state.select_paths({a});
  ASSERT_TRUE(app->begin_rename_selected());
  EXPECT_EQ(app->inline_rename.rename->text, "a.txt");
  EXPECT_EQ(app->status.status_message, "Renaming a.txt.");

  // Onto an existing name: the field stays open with what was typed.
  auto refused = app->commit_active_rename("taken.txt");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "A file named “taken.txt” already exists in this folder.");
  ASSERT_TRUE(app->inline_rename.rename);
  EXPECT_EQ(app->inline_rename.rename->path, a);

  // Blanks around the typed name are dropped: "  b.txt " gives b.txt. No new begin_rename_selected
  // is needed, because the refusal left the field open.
  ASSERT_EQ(app->commit_active_rename("  b.txt "), f.dst / "b.txt");
  EXPECT_FALSE(app->inline_rename.rename);
  EXPECT_TRUE(fs::exists(f.dst / "b.txt"));
  EXPECT_EQ(app->state.selected_paths, (Paths{f.dst / "b.txt"}));
  EXPECT_EQ(app->status.status_message, "a.txt renamed to b.txt.");
  EXPECT_EQ(app->status.toast->first, "a.txt renamed to b.txt.");
  ASSERT_EQ(app->undo.undo_history.undo_stack.size(), 1u);
  // The step holds the old path first and the new one second.
  EXPECT_EQ(app->undo.undo_history.undo_stack.back(),
            (UndoEntry{{UndoMoveStep{a, f.dst / "b.txt"}}, 1, UndoKind::Rename}));

  // The same name again: reported, nothing recorded.
  ASSERT_TRUE(app->begin_rename_selected());
  ASSERT_TRUE(app->commit_active_rename("b.txt"));
  EXPECT_EQ(app->status.status_message, "b.txt renamed to b.txt.");
  EXPECT_EQ(app->undo.undo_history.undo_stack.size(), 1u);
  // Committing the unchanged name closed the field as well, so a further commit finds nothing to
  // act on.
  EXPECT_EQ(app->commit_active_rename("x").error().message(), "no active rename to commit");
}

TEST(RenameFlow, NamesWithCharactersBeyondSixteenBitsRenameAndRenameAgain) {
  Folders f;
  const fs::path a = f.temp.file("dst/a.txt", "a");
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({a});
  ASSERT_TRUE(app->begin_rename_selected());
  // The emoji and U+20000 each take four bytes in UTF-8 and a surrogate pair in UTF-16; zero-width
  // joiners tie three of them into one visible sign. The second rename below starts from this
  // name, so it must also survive being put back into the field.
  const std::string name = "\U0001F389 \U0001F468\u200D\U0001F469\u200D\U0001F467 \U00020000.txt";
  ASSERT_EQ(app->commit_active_rename(name), f.dst / name);
  EXPECT_TRUE(fs::exists(f.dst / name));
  EXPECT_EQ(app->status.status_message, "a.txt renamed to " + name + ".");
  ASSERT_TRUE(app->begin_rename_selected());
  EXPECT_EQ(app->inline_rename.rename->text, name);
  EXPECT_EQ(app->commit_active_rename("\U0001F4C1.txt"), f.dst / "\U0001F4C1.txt");
  EXPECT_TRUE(fs::exists(f.dst / "\U0001F4C1.txt"));
}

TEST(RenameFlow, ANewFolderNamedAtOnceUndoesAsOneStep) {
  Folders f;
  auto app = window_on(f.dst, f.trash);
  ASSERT_TRUE(app->create_new_folder_command());
  ASSERT_TRUE(app->inline_rename.rename);
  EXPECT_EQ(app->inline_rename.rename->text, "New folder");
  EXPECT_EQ(app->status.status_message, "New folder created.");
  // Sets the field's text directly, in place of typing; the Enter event then commits it.
  app->inline_rename.rename->text = "Projects";
  shell::InputEventList events{enter()};
  app->handle_inline_rename_editor_response(events, false);
  EXPECT_TRUE(fs::is_directory(f.dst / "Projects"));
  ASSERT_EQ(app->undo.undo_history.undo_stack.size(), 1u);
  // Creating and naming leave a single entry, and it keeps the kind of the creation, not Rename.
  EXPECT_EQ(app->undo.undo_history.undo_stack.back().kind, UndoKind::NewFolder);

  ASSERT_TRUE(app->start_undo(false));
  // The undo has to finish before the disk is checked. It takes the folder away under its new
  // name, into the trash.
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_FALSE(fs::exists(f.dst / "Projects"));
  EXPECT_TRUE(fs::exists(f.trash / "files/Projects"));
}

TEST(RenameFlow, EnterWithControlDoesNotCommitShiftEnterAndFocusLossDo) {
  Folders f;
  const fs::path a = f.temp.file("dst/a", "a");
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({a});
  ASSERT_TRUE(app->begin_rename_selected());
  app->inline_rename.rename->text = "b";
  shell::InputEventList events{enter({.control = true})};
  app->handle_inline_rename_editor_response(events, false);
  EXPECT_TRUE(app->inline_rename.rename);
  EXPECT_EQ(events.size(), 1u);  // left for others
  // The list still holds the Control+Enter that was left in it, so it is replaced, not added to.
  events = {enter({.shift = true})};
  app->handle_inline_rename_editor_response(events, false);
  EXPECT_FALSE(app->inline_rename.rename);
  EXPECT_TRUE(fs::exists(f.dst / "b"));
  EXPECT_TRUE(events.empty());

  ASSERT_TRUE(app->begin_rename_selected());
  app->inline_rename.rename->text = "bad:name";
  events.clear();
  // With no events in the list, the lost focus passed as true is the only thing that can commit.
  // The colon is refused, and the field stays open.
  app->handle_inline_rename_editor_response(events, true);
  EXPECT_EQ(app->status.error_message, "rename name contains a character not allowed by Quillmere");
  EXPECT_TRUE(app->inline_rename.rename);

  // A click elsewhere without a change cancels.
  app->inline_rename.rename->text = "b";
  // The file has been called "b" since the Shift+Enter commit, so this text counts as unchanged.
  ASSERT_TRUE(app->finish_active_rename_for_click_away());
  EXPECT_EQ(app->status.status_message, "Rename cancelled.");
  EXPECT_FALSE(app->inline_rename.rename);
}

TEST(RenameFlow, ASecondClickOnTheOnlySelectedItemRenamesIt350MillisecondsLater) {
  Folders f;
  const fs::path a = f.temp.file("dst/a", "a");
  const fs::path b = f.temp.file("dst/b", "b");
  auto app = window_on(f.dst, f.trash);
  app->state.select_paths({a});
  // Times are passed in as offsets from this instant, so the test never waits for the delay.
  const NativeInstant clicked = std::chrono::steady_clock::now();
  app->inline_rename.pending_rename_click = std::pair(a, clicked);
  RecordingFrame frame;
  app->take_pending_rename_click(frame, clicked + 100ms);
  // 100 ms of the 350 have passed, so a repaint is asked for after the remaining 250.
  EXPECT_EQ(frame.repaint_after, 250ms);
  EXPECT_FALSE(app->inline_rename.rename);
  // Exactly 350 ms is already enough.
  app->take_pending_rename_click(frame, clicked + 350ms);
  ASSERT_TRUE(app->inline_rename.rename);
  EXPECT_EQ(app->inline_rename.rename->path, a);
  EXPECT_FALSE(app->inline_rename.pending_rename_click);

  // Another item selected meanwhile drops it.
  app->inline_rename.rename.reset();
  app->inline_rename.pending_rename_click = std::pair(a, clicked);
  app->state.select_paths({b});
  // At 400 ms the click is overdue, so only the changed selection can stop the rename.
  app->take_pending_rename_click(frame, clicked + 400ms);
  EXPECT_FALSE(app->inline_rename.pending_rename_click);
  EXPECT_FALSE(app->inline_rename.rename);
}

TEST(RenameFlow, AMoveThatMustCopyIsStoppedBeforeAnythingIsMadeAndRunsOnAWorker) {
  Folders f;
  const fs::path source = f.temp.file("dst/big.bin", std::string(1 << 20, 'x'));
  // On Linux /dev/shm is normally a memory file system of its own, so a plain rename from the temp
  // folder cannot reach it. The process id keeps runs at the same time apart.
  const fs::path elsewhere = fs::path("/dev/shm") / ("quillmere-rename-test-" + std::to_string(::getpid()));
  fs::create_directories(elsewhere);
  // The result has two layers: the outer one says whether the attempt itself succeeded, the inner
  // one holds the new path, or is empty when the move would need a copy.
  auto in_place = native_rename_move_in_place(source, elsewhere / "big.bin");
  ASSERT_TRUE(in_place);
  EXPECT_FALSE(*in_place);  // it would copy
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::exists(source));
  // Within one volume the call does the rename itself. The file is renamed.bin from here on, and
  // the next move starts from that name.
  EXPECT_EQ(*native_rename_move_in_place(source, f.dst / "renamed.bin"),
            std::optional<fs::path>(f.dst / "renamed.bin"));

  auto app = window_on(f.dst, f.trash);
  // Success here only means the job has started; the file and the status are checked once the
  // window is idle.
  ASSERT_TRUE(app->start_rename_across_volumes(f.dst / "renamed.bin", elsewhere / "moved.bin", "moved.bin"));
  ASSERT_TRUE(run_until_idle(*app));
  EXPECT_EQ(fs::file_size(elsewhere / "moved.bin"), 1u << 20);
  EXPECT_FALSE(fs::exists(f.dst / "renamed.bin"));
  EXPECT_EQ(app->status.status_message, "renamed.bin renamed to moved.bin.");
  EXPECT_EQ(app->undo.undo_history.undo_stack.back().kind, UndoKind::Rename);

  // A failure gives the text back to the field.
  ASSERT_TRUE(app->start_rename_across_volumes(f.dst / "missing", elsewhere / "x", "x"));
  ASSERT_TRUE(run_until_idle(*app));
  // Nothing opened a field before this: the failed job itself creates it, with the name that was
  // asked for.
  ASSERT_TRUE(app->inline_rename.rename);
  EXPECT_EQ(app->inline_rename.rename->text, "x");
  EXPECT_TRUE(app->status.error_message);
  // This folder lies outside f.temp, so it is removed separately.
  fs::remove_all(elsewhere);
}

}  // namespace
}  // namespace quillmere::native
