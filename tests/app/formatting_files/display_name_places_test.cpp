// One name, every place: the folder tree, the tab and the window title, the
// breadcrumbs, the delete and conflict dialogs, the Trash view's entry, the
// file list and details pane, Properties, and the sentences of the status
// line and toasts all show an odd name the same way, on one line, and never
// as "/".

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "core/support/temp_folder.h"
#include "native/address_search/address_bar.h"
#include "native/dialogs/details_pane_properties.h"
#include "native/dialogs/file_operation_error_dialog.h"
#include "native/dialogs/file_operation_summaries.h"
#include "native/dialogs/properties_summary.h"
#include "native/dialogs/shortcut_error_dialog.h"
#include "native/file_list/details_cell_texts.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_error_text.h"
#include "native/navigation/tab.h"
#include "native/navigation_pane/navigation_tree_rows.h"
#include "operations/paste_plan.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

struct NameCase {
  std::string name;   // the bytes on disk
  std::string shown;  // what every place shows of it
};

std::string utf8_of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

// Names a folder on disk can have: invalid UTF-8 at the start, in the middle
// and at the end, every C0 control but NUL, DEL, and the two separators.
std::vector<NameCase> odd_names() {
  std::vector<NameCase> cases = {
      {"\xE9t\xE9-latin1", "\uFFFDt\uFFFD-latin1"},       {"bad_\xFF\xFE_name", "bad_\uFFFD\uFFFD_name"},
      {"latin1-\xE9t\xE9", "latin1-\uFFFDt\uFFFD"},       {"del\x7F", "del\u2421"},
      {"line\u2028separator", "line\u2424separator"},     {"paragraph\u2029separator", "paragraph\u2424separator"},
      {"ctl\x01\x07\tname", "ctl\u2401\u2407\u2409name"},
  };
  for (char32_t c = 1; c < 0x20; ++c) {
    cases.push_back({"c" + std::string(1, static_cast<char>(c)) + "x", "c" + utf8_of(0x2400 + c) + "x"});
  }
  return cases;
}

// Text that draws on one line and names the item: no control character, no
// line or paragraph separator, no bytes that are not UTF-8.
void expect_one_line_naming(const std::string& text, const NameCase& c, const char* place) {
  SCOPED_TRACE(place);
  EXPECT_NE(text, "/");
  EXPECT_NE(text.find(c.shown), std::string::npos) << text;
  EXPECT_EQ(native_visible_name_text(text), text) << text;  // nothing left to make visible
  EXPECT_EQ(text.find("\u2028"), std::string::npos);
  EXPECT_EQ(text.find("\u2029"), std::string::npos);
}

TEST(DisplayNamePlaces, EveryPlaceShowsAnOddNameTheSameWayOnOneLine) {
  testing::TempFolder root;
  for (const NameCase& c : odd_names()) {
    SCOPED_TRACE(c.shown);
    const fs::path path = root.folder(c.name);
    ASSERT_TRUE(fs::is_directory(path));

    EXPECT_EQ(native_item_display_name(c.name), c.shown);
    EXPECT_EQ(native_path_title(path), c.shown);
    EXPECT_EQ(native_tab_title(NativeLocationKind::Folder, path), c.shown);
    EXPECT_EQ(native_window_title(NativeLocationKind::Folder, path, false), c.shown);
    expect_one_line_naming(native_window_title(NativeLocationKind::Folder, path, true), c, "full path title");
    EXPECT_EQ(native_current_breadcrumb_segments(NativeLocationKind::Folder, path).back().label, c.shown);

    // The folder tree, open at the folder.
    NativeNavigationTreeRowsLoadKey key;
    key.tree_root = root.path();
    key.current_folder = path;
    Result<std::vector<FolderTreeRow>> rows = native_navigation_folder_tree_rows(key);
    ASSERT_TRUE(rows);
    const auto row = std::ranges::find_if(*rows, [&](const FolderTreeRow& r) { return r.path == path; });
    ASSERT_NE(row, rows->end());
    EXPECT_EQ(row->label, c.shown);

    // The file list (every view and the details pane), listed and read alone
    // as the Trash view reads its items.
    Result<std::vector<FileEntry>> listed = native_list_directory_entries(root.path());
    ASSERT_TRUE(listed);
    const auto entry = std::ranges::find_if(*listed, [&](const FileEntry& e) { return e.path() == path; });
    ASSERT_NE(entry, listed->end());
    EXPECT_EQ(native_display_name_for_entry(*entry, {}), c.shown);
    EXPECT_EQ(native_details_name_cell_text(*entry, {}), c.shown);
    EXPECT_EQ(native_details_pane_properties_for_entry(*entry).front().value, c.shown);
    Result<FileEntry> alone = native_file_entry_from_path(path);
    ASSERT_TRUE(alone);
    EXPECT_EQ(native_display_name_for_entry(*alone, {}), c.shown);

    // The dialogs: delete confirmation, conflicts with "… and 6 more", Properties.
    const std::array<fs::path, 1> one{path};
    EXPECT_EQ(native_delete_confirmation_summary_with_mode(one, false).detail, c.shown);
    const std::array<fs::path, 2> two{path, root / "other"};
    expect_one_line_naming(native_delete_confirmation_summary_with_mode(two, true).detail, c, "delete many");
    std::vector<PasteConflict> conflicts(7, PasteConflict{root / "source", path});
    const NativePasteConflictSummary conflict = native_paste_conflict_summary(conflicts);
    expect_one_line_naming(conflict.detail, c, "conflict");
    EXPECT_NE(conflict.detail.find("6"), std::string::npos);
    Result<NativePropertiesItemFacts> facts = native_properties_item_facts(path);
    ASSERT_TRUE(facts);
    expect_one_line_naming(native_properties_summary_from_facts(std::move(*facts), std::nullopt).title, c,
                           "properties title");

    // An item inside it: the folder in its Location, on one line.
    Result<NativePropertiesItemFacts> inner = native_properties_item_facts(root.file(fs::path(c.name) / "inner.txt"));
    ASSERT_TRUE(inner);
    expect_one_line_naming(inner->location, c, "properties location");

    const IoError denied = IoError::from_errno(EACCES);
    expect_one_line_naming(
        native_file_operation_error_dialog_for_io_error(NativeFileOperationErrorAction::Copy, path, denied).target_text,
        c, "file operation error");
    expect_one_line_naming(native_shortcut_error_dialog_for_io_error(path, denied).target_text, c, "shortcut error");

    // A sentence of the status line or a toast.
    expect_one_line_naming(
        native_item_error_sentence(NativeItemAction::Open, path, IoError::make(ErrorKind::NotFound, "gone")), c,
        "error sentence");
  }
}

TEST(DisplayNamePlaces, TextsMadeVisibleForNulAndTheC1ControlsToo) {
  EXPECT_EQ(native_item_display_name(std::string("nul\0x", 5)), "nul\u2400x");
  EXPECT_EQ(native_item_display_name("next\xC2\x85line"), "next\uFFFDline");
  EXPECT_EQ(native_path_title("/"), "/");
  EXPECT_EQ(native_path_title("/a/.."), "/");
  // Conjoining jamo (ᄒ ᅡ ᆫ) are composed, as before.
  EXPECT_EQ(native_path_title("/x/\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"), "\xED\x95\x9C");
}

}  // namespace
}  // namespace quillmere::native
