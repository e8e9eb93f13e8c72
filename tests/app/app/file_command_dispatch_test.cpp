// The file commands as the window gives them: keys to commands, commands
// through handle_ui_command to the queue's worker, the prompts' keys, and
// the frame steps that finish the work.

#include <gtest/gtest.h>

#include "app/app/file_operation_test_app.h"
#include "app/app/window_test_support.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

using namespace testing_support;
using K = NativeCommandKind;
using Key = shell::Key;

const shell::Modifiers ctrl{.control = true};

// Members initialise in the order declared, so temp has to come first: the paths and the app are
// built from it. Destruction runs in reverse, so the app goes before the folder it works in. The
// Trash path lies under temp as well, which keeps deletes out of the user's own Trash.
struct Window {
  quillmere::testing::TempFolder temp;
  fs::path parent = temp.folder("parent");
  fs::path reports = temp.folder("parent/Reports");
  fs::path archive = temp.folder("parent/Archive");
  fs::path note = temp.file("parent/Reports/note.txt", "note");
  std::unique_ptr<NativeQuillmereApp> app = window_on(parent, temp / "home/.local/share/Trash");

  // The frame's keys as the window takes them, the command they gave run.
  void keys(std::initializer_list<shell::InputEvent> pressed) {
    shell::InputEventList events(pressed);
    std::vector<std::string> list_typeahead;
    std::optional<std::string> tree_typeahead;
    // A key that gives no command runs nothing here, so its effect shows only in the app's state,
    // as with Escape and Enter below.
    if (auto command = app->handle_keyboard_shortcuts_with_context(events, {}, list_typeahead, tree_typeahead)) {
      app->handle_ui_command(*command);
    }
  }
};

TEST(FileCommandDispatch, CopyPasteUndoAndRedoFromTheKeys) {
  Window w;
  w.app->state.select_paths({w.reports});
  w.keys({testing::press(Key::C, ctrl)});
  ASSERT_TRUE(w.app->state.clipboard);
  // Paste goes to the folder the window shows, so the window must move to Archive between copy and
  // paste.
  ASSERT_TRUE(w.app->navigate_to_with_history(w.archive));
  w.keys({testing::press(Key::V, ctrl)});
  // Read before any frame runs, so a paste refused outright fails here and not later as a missing
  // file.
  EXPECT_EQ(w.app->status.error_message, std::nullopt);
  ASSERT_TRUE(run_until_idle(*w.app));
  EXPECT_TRUE(fs::exists(w.archive / "Reports/note.txt"));
  EXPECT_EQ(w.app->status.status_message, "1 item pasted.");

  w.keys({testing::press(Key::Z, ctrl)});
  ASSERT_TRUE(run_until_idle(*w.app));
  EXPECT_FALSE(fs::exists(w.archive / "Reports"));
  // Undoing a copy removes only what was pasted; the source must survive.
  EXPECT_TRUE(fs::exists(w.note));
  w.keys({testing::press(Key::Y, ctrl)});
  ASSERT_TRUE(run_until_idle(*w.app));
  EXPECT_TRUE(fs::exists(w.archive / "Reports/note.txt"));
}

TEST(FileCommandDispatch, AConflictWaitsForItsAnswerAndEscapeCancelsIt) {
  Window w;
  // An empty Reports already in Archive causes the conflict. Because it is empty, a note.txt found
  // in it later could only have come from the paste.
  w.temp.folder("parent/Archive/Reports");
  w.app->state.select_paths({w.reports});
  w.app->handle_ui_command(K::Copy);
  ASSERT_TRUE(w.app->navigate_to_with_history(w.archive));
  w.app->handle_ui_command(K::Paste);
  ASSERT_TRUE(w.app->file_operation_dialogs.paste_conflict);
  EXPECT_EQ(w.app->state.open_operation_count(), 0u);
  // Undo waits for the answer; Escape is the prompt's.
  auto refused = w.app->perform_command(K::Undo);
  // perform_command returns the refusal as a value, so its kind can be checked.
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::WouldBlock);
  w.keys({testing::press(Key::Escape)});
  EXPECT_FALSE(w.app->file_operation_dialogs.paste_conflict);
  EXPECT_EQ(w.app->status.status_message, native_text("status.paste_conflict_cancelled"));
  EXPECT_FALSE(fs::exists(w.archive / "Reports/note.txt"));

  // Keep both, for every conflict at once.
  w.app->handle_ui_command(K::Paste);
  // The cancelled paste left the clipboard filled, so the second one meets the same conflict
  // without a new Copy.
  ASSERT_TRUE(w.app->resolve_pending_paste_conflict(PasteConflictChoice::KeepBoth));
  ASSERT_TRUE(run_until_idle(*w.app));
  std::vector<fs::path> kept;
  for (const auto& item : fs::directory_iterator(w.archive)) kept.push_back(item.path().filename());
  // The two are the empty Reports and the pasted copy. The loop finds the copy as the one not
  // called Reports, so the test depends on neither its new name nor the listing order.
  ASSERT_EQ(kept.size(), 2u);
  for (const fs::path& name : kept) {
    if (name != "Reports") {
      EXPECT_TRUE(fs::exists(w.archive / name / "note.txt")) << name;
    }
  }
}

TEST(FileCommandDispatch, DeleteAsksThenMovesToTheTrashAndNewItemsOpenTheirNameField) {
  Window w;
  ASSERT_TRUE(w.app->navigate_to_with_history(w.reports));
  w.app->state.select_paths({w.note});
  w.keys({testing::press(Key::Delete)});
  ASSERT_TRUE(w.app->file_operation_dialogs.delete_confirmation);
  EXPECT_TRUE(fs::exists(w.note));
  w.keys({testing::press(Key::Enter)});  // no answer of the dialog
  ASSERT_TRUE(w.app->file_operation_dialogs.delete_confirmation);
  ASSERT_TRUE(w.app->confirm_pending_delete());  // its Yes button
  ASSERT_TRUE(run_until_idle(*w.app));
  EXPECT_FALSE(fs::exists(w.note));
  EXPECT_TRUE(fs::exists(w.temp / "home/.local/share/Trash/files/note.txt"));
  // A trashed item has two parts: the file under files, and a record under info with the same name
  // plus .trashinfo.
  EXPECT_TRUE(fs::exists(w.temp / "home/.local/share/Trash/info/note.txt.trashinfo"));

  w.keys({testing::press(Key::N, {.control = true, .shift = true})});
  ASSERT_TRUE(w.app->inline_rename.rename);
  EXPECT_EQ(w.app->inline_rename.rename->text, "New folder");
  // The folder is on disk before a name is typed, and without a frame step.
  EXPECT_TRUE(fs::is_directory(w.reports / "New folder"));
  ASSERT_TRUE(w.app->status.toast);
  // Typing a name and Enter: one undo entry makes and names the folder.
  w.app->inline_rename.rename->text = "Plans";
  w.keys({testing::press(Key::Enter)});
  EXPECT_TRUE(fs::is_directory(w.reports / "Plans"));
  w.keys({testing::press(Key::Z, ctrl)});
  ASSERT_TRUE(run_until_idle(*w.app));
  EXPECT_FALSE(fs::exists(w.reports / "Plans"));
  // If the rename had its own undo entry, one Ctrl+Z would bring back "New folder", so both names
  // are checked.
  EXPECT_FALSE(fs::exists(w.reports / "New folder"));
}

TEST(FileCommandDispatch, CompressAndExtractRunOnAWorkerAndSelectWhatTheyMade) {
  Window w;
  ASSERT_TRUE(w.app->navigate_to_with_history(w.reports));
  w.app->state.select_paths({w.note});
  w.app->handle_ui_command(K::CompressToZip);
  EXPECT_EQ(w.app->status.error_message, std::nullopt);
  EXPECT_TRUE(w.app->file_work_is_running());
  ASSERT_TRUE(run_until_idle(*w.app));
  const fs::path zip = w.reports / "note.zip";
  ASSERT_TRUE(fs::exists(zip));
  // The selection has moved from the note to the zip, and ExtractAll below works on that
  // selection.
  EXPECT_EQ(w.app->state.selected_paths, std::vector<fs::path>{zip});
  // With the original gone, the note.txt found at the end must come out of the zip.
  fs::remove(w.note);
  w.app->handle_ui_command(K::ExtractAll);
  ASSERT_TRUE(run_until_idle(*w.app));
  EXPECT_EQ(w.app->status.error_message, std::nullopt);
  // Stops the test before front() is called on an empty list, which would be undefined. The
  // extracted folder is reached through the selection, so its name is not assumed.
  ASSERT_EQ(w.app->state.selected_paths.size(), 1u);
  EXPECT_TRUE(fs::exists(w.app->state.selected_paths.front() / "note.txt"));
}

}  // namespace
}  // namespace quillmere::native
