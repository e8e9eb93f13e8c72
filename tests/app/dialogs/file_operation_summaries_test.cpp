/*
 * Compares the texts for a deletion, a paste conflict and a broken shortcut with literal English
 * strings. The first two tests are tables: a case passes a list of paths or conflicts to a summary
 * function and states the message, whose wording turns on the count, and the detail, which names
 * the first item and counts the rest. Names are expected in a form fit for display, so the detail
 * can differ from the bytes of the path. The last test builds its dialog from a path and an
 * IoError.
 */
#include "native/dialogs/file_operation_summaries.h"

#include <gtest/gtest.h>

#include "app/preview_details/english_texts.h"
#include "native/dialogs/shortcut_error_dialog.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

TEST(DeleteConfirmationSummary, TitleMessageAndNamesByCountAndMode) {
  struct Case {
    std::vector<fs::path> paths;
    bool permanent;
    const char* title;
    const char* message;
    const char* detail;
  };
  // The case that uses this name expects its nine leading bytes composed into three. A hex escape
  // runs on through any hex digits after it; here the dot ends the last one, but a letter from a
  // to f would be taken into it.
  const std::string jamo = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB.txt";  // decomposed
  // One path gives the singular texts and the bare name; any other count here gives the plural, so
  // three paths read "a.txt and 2 more" and an empty list reads "these 0 items". The root has no
  // file name, so its whole path is shown. The byte 0xFF cannot occur in UTF-8 and turns into the
  // replacement character.
  const Case cases[] = {
      {{"/home/u/notes.txt"},
       false,
       "Delete File",
       "Are you sure you want to move this file to the Trash?",
       "notes.txt"},
      {{"/home/u/folder"},
       true,
       "Permanently Delete File",
       "Are you sure you want to permanently delete this file?",
       "folder"},
      {{"/t/a.txt", "/t/b", "/t/c"},
       true,
       "Permanently Delete Multiple Items",
       "Are you sure you want to permanently delete these 3 items?",
       "a.txt and 2 more"},
      {{"/t/a.txt", "/t/b"},
       false,
       "Delete Multiple Items",
       "Are you sure you want to move these 2 items to the Trash?",
       "a.txt and 1 more"},
      {{"/"}, false, "Delete File", "Are you sure you want to move this file to the Trash?", "/"},
      {{fs::path("/t") / std::string("bad\xFF")},
       false,
       "Delete File",
       "Are you sure you want to move this file to the Trash?",
       "bad\uFFFD"},
      {{fs::path("/t") / jamo},
       false,
       "Delete File",
       "Are you sure you want to move this file to the Trash?",
       "\xED\x95\x9C.txt"},
      {{},
       false,
       "Delete Multiple Items",
       "Are you sure you want to move these 0 items to the Trash?",
       "No selected item and 0 more"},
  };
  for (const Case& c : cases) {
    // The cases have no name of their own, and the detail differs in each, so it tells a failing
    // case apart. A new case needs a distinct detail for that to hold.
    SCOPED_TRACE(c.detail);
    const NativeDeleteConfirmationSummary summary = native_delete_confirmation_summary_with_mode(c.paths, c.permanent);
    EXPECT_EQ(summary.title, c.title);
    EXPECT_EQ(summary.message, c.message);
    EXPECT_EQ(summary.detail, c.detail);
  }
}

TEST(PasteConflictSummary, OneManyAndNone) {
  // Source and destination share the name and differ only in folder, as in a real conflict.
  const auto conflict = [](const char* name) {
    return PasteConflict{fs::path("/src") / name, fs::path("/dst") / name, FileOperationKind::Copy};
  };
  struct Case {
    std::vector<PasteConflict> conflicts;
    const char* message;
    const char* detail;
  };
  // A single conflict is described without a number. Four give "4 items" and the first name "and 3
  // more"; none takes the plural form with 0.
  const Case cases[] = {
      {{conflict("notes.txt")}, "The destination already has an item with the same name.", "notes.txt"},
      // A line break in the name is shown as its symbol, keeping the text on one line.
      {{conflict("two\nlines.txt")}, "The destination already has an item with the same name.", "two\u240Alines.txt"},
      {{conflict("a.png"), conflict("b"), conflict("c"), conflict("d")},
       "The destination already has 4 items with the same names.",
       "a.png and 3 more"},
      {{}, "The destination already has 0 items with the same names.", "No selected item and 0 more"},
  };
  for (const Case& c : cases) {
    const NativePasteConflictSummary summary = native_paste_conflict_summary(c.conflicts);
    // Unlike the delete title, this one stays the same for every count in the table.
    EXPECT_EQ(summary.title, "Replace or Skip Files");
    EXPECT_EQ(summary.message, c.message);
    EXPECT_EQ(summary.detail, c.detail);
  }
  // The options are read by index, so their order is part of what is checked: Replace, Skip, Keep
  // both. The call takes no conflicts, so the titles say "file" in the singular however many there
  // are.
  const auto options = native_paste_conflict_action_options();
  EXPECT_EQ(options[0].choice, PasteConflictChoice::Replace);
  EXPECT_EQ(options[0].title, "Replace the file in the destination");
  EXPECT_EQ(options[1].choice, PasteConflictChoice::Skip);
  EXPECT_EQ(options[1].title, "Skip this file");
  EXPECT_EQ(options[2].choice, PasteConflictChoice::KeepBoth);
  EXPECT_EQ(options[2].description, "Save the copied or moved item with a unique name so both items are kept.");
}

TEST(ShortcutErrorDialog, TextsOfTheBrokenShortcut) {
  // The target text is the path of the shortcut itself, not of the item it refers to, and the
  // message given to IoError comes through unchanged as the error text.
  const NativeShortcutErrorDialog dialog = native_shortcut_error_dialog_for_io_error(
      "/home/u/Report.lnk", IoError::make(ErrorKind::NotFound, "shortcut target does not exist"));
  EXPECT_EQ(dialog.title, "Shortcut Error");
  EXPECT_EQ(dialog.heading, "The item that this shortcut refers to has been changed or moved");
  EXPECT_EQ(dialog.target_label, "Shortcut");
  EXPECT_EQ(dialog.target_text, "/home/u/Report.lnk");
  EXPECT_EQ(dialog.error_text, "shortcut target does not exist");
  EXPECT_EQ(dialog.close_label, "Close");
}

}  // namespace
}  // namespace quillmere::native
