/*
 * Exercises the state behind a folder window: its listing, selection with focus and anchor, folder
 * tree, home path and cut clipboard. Many tests build a state from made-up entries and check the
 * public fields after each call, while those on loading, refreshing and the tree root use real
 * temporary folders. Steps build on one another within a test, since one state is carried through.
 * Selection rules come first, then what survives a new listing, then the effect of finished file
 * operations on the clipboard.
 */
#include "native/app_state/native_quillmere_state.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <fstream>

#include "paths/file_url.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

using Paths = std::vector<std::filesystem::path>;

// Fills in only the name, path and folder flag, so paths such as "/f/a" need not exist on disk.
FileEntry entry(const std::filesystem::path& path, bool folder = false) {
  FileEntry made;
  made.name = path.filename().string();
  made.set_path(path);
  made.is_dir = folder;
  return made;
}

// Names are relative to the folder and keep the given order, which the range test depends on.
NativeQuillmereState listed(const std::filesystem::path& folder, const Paths& names) {
  std::vector<FileEntry> entries;
  for (const auto& name : names) entries.push_back(entry(folder / name));
  return NativeQuillmereState::from_entries(folder, entries);
}

TEST(FolderState, ToggleAndReplaceKeepFocusOnTheFirstSelected) {
  NativeQuillmereState state = listed("/f", {"a", "b", "c"});
  state.select_path_with_mode("/f/b", NativeSelectionMode::Replace);
  state.select_path_with_mode("/f/c", NativeSelectionMode::Toggle);
  EXPECT_EQ(state.selected_paths, (Paths{"/f/b", "/f/c"}));
  // Focus and anchor part ways here: focus is the first selected path, b, while the anchor is the
  // item clicked last, c.
  EXPECT_EQ(state.focus_path, std::filesystem::path("/f/b"));
  EXPECT_EQ(state.anchor_path, std::filesystem::path("/f/c"));

  state.select_path_with_mode("/f/b", NativeSelectionMode::Toggle);
  state.select_path_with_mode("/f/c", NativeSelectionMode::Toggle);
  EXPECT_TRUE(state.selected_paths.empty());
  EXPECT_FALSE(state.focus_path);
  // The anchor stays on the item toggled last even though that click deselected it; the focus goes
  // away with the last selected path.
  EXPECT_EQ(state.anchor_path, std::filesystem::path("/f/c"));

  // An item that is not listed is still added.
  state.select_path_with_mode("/elsewhere", NativeSelectionMode::Toggle);
  EXPECT_EQ(state.selected_paths, (Paths{"/elsewhere"}));
}

TEST(FolderState, RangeFollowsListingOrderAndNeverMovesTheAnchor) {
  NativeQuillmereState state = listed("/f", {"a", "b", "c", "d"});
  state.select_path_with_mode("/f/c", NativeSelectionMode::Replace);
  // Runs backwards from the anchor c to a, yet the selection comes out in listing order: a, b, c.
  // The slash at the end must not keep the click from matching the listed item.
  state.select_path_with_mode("/f/a/", NativeSelectionMode::Range);
  EXPECT_EQ(state.selected_paths, (Paths{"/f/a", "/f/b", "/f/c"}));
  EXPECT_EQ(state.focus_path, std::filesystem::path("/f/a"));
  EXPECT_EQ(state.anchor_path, std::filesystem::path("/f/c"));

  // Without an anchor only the clicked item is selected; the anchor stays absent.
  state.select_paths({});
  // Selecting an empty list clears the anchor too, unlike toggling the last item off.
  EXPECT_FALSE(state.anchor_path);
  state.select_path_with_mode("/f/d", NativeSelectionMode::Range);
  EXPECT_EQ(state.selected_paths, (Paths{"/f/d"}));
  EXPECT_FALSE(state.anchor_path);

  // An anchor that is not listed selects only the item.
  state.anchor_path = "/gone";
  state.select_path_with_mode("/f/b", NativeSelectionMode::Range);
  EXPECT_EQ(state.selected_paths, (Paths{"/f/b"}));
  EXPECT_EQ(state.anchor_path, std::filesystem::path("/gone"));
}

TEST(FolderState, NavigationKeepsOrResetsTheTree) {
  NativeQuillmereState state = listed("/r", {});
  // Going below the tree root opens the folders on the way, /r and /r/a, but not the target /r/a/b
  // itself.
  state.navigate_to_entries("/r/a/b", {});
  EXPECT_EQ(state.expanded_tree_paths, (Paths{"/r", "/r/a"}));
  // Moving back up within the same root closes nothing.
  state.navigate_to_entries("/r", {});
  EXPECT_EQ(state.expanded_tree_paths, (Paths{"/r", "/r/a"}));
  // The target lies outside /r, so it becomes the new root and the old expanded folders are
  // forgotten.
  state.navigate_to_entries("/other/x", {});
  EXPECT_EQ(state.tree_root, "/other/x");
  EXPECT_TRUE(state.expanded_tree_paths.empty());

  state.expand_tree_path("/other/x/y");
  state.expand_tree_path("/other/x/y/z");
  // Removes exactly this path, matched despite the slash at the end. The deeper z stays in the
  // list.
  state.collapse_tree_path("/other/x/y/");
  EXPECT_EQ(state.expanded_tree_paths, (Paths{"/other/x/y/z"}));
  // Toggling a closed folder adds it at the end, so the list follows the order of opening and not
  // the depth.
  state.toggle_tree_path("/other/x/y");
  EXPECT_EQ(state.expanded_tree_paths, (Paths{"/other/x/y/z", "/other/x/y"}));
}

TEST(FolderState, TreeRootMustBeAFolder) {
  testing::TempFolder folder;
  folder.folder("root/inner/deeper");
  folder.file("root/file.txt", "x");
  // The current folder is the deepest one, so that raising the tree root to "root" has folders to
  // open in between.
  NativeQuillmereState state = listed(folder / "root/inner/deeper", {});
  state.tree_root = folder / "root/inner/deeper";

  Status not_folder = state.set_tree_root_path(folder / "root/file.txt");
  ASSERT_FALSE(not_folder);
  EXPECT_EQ(not_folder.error().message(), "folder tree root is not a folder");
  EXPECT_FALSE(state.set_tree_root_path(folder / "missing"));

  ASSERT_TRUE(state.set_tree_root_path(folder / "root"));
  // As with navigation, the folders from the root down to the parent of the current folder are
  // opened, not the current folder itself.
  EXPECT_EQ(state.expanded_tree_paths, (Paths{folder / "root", folder / "root/inner"}));

  // A target that exists but is a file is refused with its own message, different from that of the
  // tree root.
  Result<bool> fast = state.navigate_to_fast(folder / "root/file.txt");
  ASSERT_FALSE(fast);
  EXPECT_EQ(fast.error().message(), "navigation target is not a folder");
}

TEST(FolderState, RefreshPrunesTheSelectionAndReportsChanges) {
  testing::TempFolder folder;
  folder.file("a.txt", "1");
  folder.file("b.txt", "2");
  folder.file("c.txt", "3");
  Result<NativeQuillmereState> loaded = NativeQuillmereState::load(folder.path());
  ASSERT_TRUE(loaded);
  NativeQuillmereState& state = *loaded;
  ASSERT_EQ(state.entries.size(), 3u);

  // The result and its value mean different things: failure is an error in reading the folder, the
  // value tells whether the listing changed.
  Result<bool> unchanged = state.refresh_current_entries_preserving_selection();
  ASSERT_TRUE(unchanged);
  EXPECT_FALSE(*unchanged);

  state.select_path_with_mode(folder / "a.txt", NativeSelectionMode::Replace);
  state.select_path_with_mode(folder / "b.txt", NativeSelectionMode::Toggle);  // anchor on b
  // b is both selected and the anchor, so its removal tests both at once.
  std::filesystem::remove(folder / "b.txt");
  Result<bool> changed = state.refresh_current_entries_preserving_selection();
  ASSERT_TRUE(changed);
  EXPECT_TRUE(*changed);
  EXPECT_EQ(state.selected_paths, (Paths{folder / "a.txt"}));
  // The anchor may not point at a vanished item; it moves to the first path still selected.
  EXPECT_EQ(state.anchor_path, folder / "a.txt");

  std::filesystem::remove_all(folder.path());
  std::vector<FileEntry> before = state.entries.list();
  // This tests the failure of the call, not a value of false. The old entries must survive it, as
  // the count below checks.
  EXPECT_FALSE(state.refresh_current_entries_preserving_selection());
  EXPECT_EQ(state.entries.size(), before.size());
}

// A large selection is pruned by one pass over the entries by name: every
// listed path stays, in its order, however it is spelled; one of another
// folder or gone leaves; the anchor follows.
TEST(FolderState, ALargeSelectionKeepsExactlyItsListedPaths) {
  std::vector<FileEntry> entries;
  const SharedFolderPath folder(std::filesystem::path("/d"));
  // The names run from f10000 to f11499, all of one length, so sorting by name equals sorting by
  // number.
  for (int i = 0; i < 1500; ++i) entries.push_back(FileEntry::in_folder(folder, "f" + std::to_string(10000 + i)));
  NativeQuillmereState state = NativeQuillmereState::from_entries("/d", entries);
  Paths selected;
  Paths kept;
  // Takes every second entry and puts a missing path after each: 750 that stay mixed with 750 that
  // go.
  for (int i = 0; i < 1500; i += 2) {
    selected.push_back(entries[i].path());
    kept.push_back(entries[i].path());
    selected.push_back("/d/gone-" + std::to_string(i));
  }
  // Listed, spelled otherwise; the same names in other folders; a name twice.
  for (const char* path : {"/d//f10001", "/d/./f10003", "/other/f10000", "/d/sub/f10000", "/f10000"}) {
    selected.push_back(path);
  }
  // The first entry is now selected twice. Both have to survive, as pruning does not remove
  // duplicates.
  selected.push_back(entries[0].path());
  state.select_paths(selected);
  // Toggling takes this path out of the selection and leaves the anchor on it, so the anchor is
  // neither listed nor selected when the pruning starts.
  state.select_path_with_mode("/d/gone-2", NativeSelectionMode::Toggle);  // the anchor, and selected no more
  state.retain_selection_to_current_entries();
  Paths expected = kept;
  // Of the 1506 selected paths 753 remain, with their spelling untouched. The three in other
  // folders leave although f10000 is a listed name.
  expected.insert(expected.end(), {"/d//f10001", "/d/./f10003", entries[0].path()});
  EXPECT_EQ(state.selected_paths, expected);
  EXPECT_EQ(state.anchor_path, entries[0].path());
}

// Most of a listed folder selected in the listing's order (Select all by
// name): a change that keeps every selected item keeps the selection as it
// was, one that takes an item away drops just that one, whichever way the
// selection is found.
TEST(FolderState, ASelectionInTheListingsOrderKeepsItsItemsAcrossAChange) {
  const SharedFolderPath folder(std::filesystem::path("/d"));
  // Covers from up to but not including to. The extra name goes last, and "zz-new" sorts after the
  // f names, so the entries stay in name order.
  auto listing = [&](int from, int to, const char* extra) {
    std::vector<FileEntry> entries;
    for (int i = from; i < to; ++i) entries.push_back(FileEntry::in_folder(folder, "f" + std::to_string(10000 + i)));
    if (extra != nullptr) entries.push_back(FileEntry::in_folder(folder, extra));
    return NativeListedEntries{std::move(entries), nullptr};
  };
  NativeQuillmereState state = NativeQuillmereState::from_listing("/d", listing(0, 1500, nullptr));
  // The rounds below mean something only if the state regards this listing as ordered.
  ASSERT_TRUE(state.entries.in_listing_order());
  Paths all;
  for (const FileEntry& entry : state.entries) all.push_back(entry.path());
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "selected in another order" : "selected in the listing's order");
    // Leaves out f10000, so 1499 of 1500 items are selected and one listed item is not.
    Paths selected(all.begin() + 1, all.end());
    if (reversed) std::reverse(selected.begin(), selected.end());
    // The previous round ended with a shortened listing, so each round starts again from the full
    // one.
    state.replace_current_directory_listing("/d", listing(0, 1500, nullptr));
    state.select_paths(selected);
    // Copied, because the state's own anchor changes in the steps below.
    const std::filesystem::path anchor = *state.anchor_path;

    // A file made beside them: nothing selected changes.
    state.replace_current_directory_listing_preserving_selection("/d", listing(0, 1500, "zz-new"));
    EXPECT_EQ(state.selected_paths, selected);
    EXPECT_EQ(state.anchor_path, anchor);

    // The first and the last selected taken away (one of them the anchor):
    // they leave, the rest stays in order.
    state.replace_current_directory_listing_preserving_selection("/d", listing(2, 1499, "zz-new"));
    Paths expected = selected;
    std::erase(expected, all[1]);
    std::erase(expected, all.back());
    // Makes sure the anchor is among the removed items; otherwise the last check would not show it
    // moving.
    ASSERT_TRUE(anchor == all[1] || anchor == all.back());
    EXPECT_EQ(state.selected_paths, expected);
    // The new anchor follows the order of the selection: f10002 in the first round, f11498 in the
    // reversed one.
    EXPECT_EQ(state.anchor_path, expected.front());
  }
}

TEST(FolderState, HomeFallsBackToTheStartFolder) {
  const char* saved = std::getenv("HOME");
  // Copied before HOME is changed, as the pointer from getenv may not outlast setenv.
  std::string home = saved != nullptr ? saved : "";
  setenv("HOME", "", 1);
  // A HOME that is set but empty counts as no home, and the start folder takes its place in both
  // fields.
  NativeQuillmereState empty_home = listed("/start", {});
  EXPECT_EQ(empty_home.gallery_root, "/start");
  EXPECT_EQ(empty_home.home_path, "/start");
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(listed("/start", {}).home_path, "/home/someone");
  if (saved != nullptr) setenv("HOME", home.c_str(), 1);
}

TEST(FolderState, CompletedMovesConsumeTheCutSet) {
  testing::TempFolder folder;
  folder.folder("dest/moved");
  NativeQuillmereState state = listed(folder.path(), {});
  // Chosen around /src/moved: inner.txt lies inside it and has to go along, while movedx shares
  // only the first letters of the name and must stay.
  state.clipboard = ClipboardPayload{
      ClipboardPayload::finder_paths({"/src/moved", "/src/moved/inner.txt", "/src/other", "/src/movedx"}),
      DropEffect::Move};
  EXPECT_TRUE(state.is_cut_path("/src/other"));

  // A copy never changes the cut set.
  state.consume_completed_cut_source({"/src/moved", folder / "dest/moved", FileOperationKind::Copy});
  EXPECT_EQ(state.clipboard->urls.size(), 4u);

  state.consume_completed_cut_source({"/src/moved", folder / "dest/moved", FileOperationKind::Move});
  EXPECT_EQ(state.clipboard->urls, ClipboardPayload::finder_paths({"/src/other", "/src/movedx"}));
  // A replacing move uses up its source just like a plain one, and the target need not be on disk.
  state.consume_completed_cut_source({"/src/other", "/nowhere/other", FileOperationKind::MoveReplacing});
  state.consume_completed_cut_source({"/src/movedx", "/nowhere/movedx", FileOperationKind::Move});
  // Once the last cut path is used up, the clipboard itself is emptied and no payload without
  // paths stays behind.
  EXPECT_FALSE(state.clipboard);

  // Paths on the clipboard count as cut only with the Move effect.
  state.clipboard = ClipboardPayload{ClipboardPayload::finder_paths({"/src/a"}), DropEffect::Copy};
  EXPECT_FALSE(state.is_cut_path("/src/a"));
}

}  // namespace
}  // namespace quillmere::native
