/*
 * Drives the keyboard selection moves directly, without command values, and checks the state they
 * leave behind. Small factories wrap each move and its flags in a Move, so a table can list key
 * presses as data and replay them on one view. A move reads its position from the folder focus,
 * the keyboard focus or the anchor, then updates these with the selection, the scroll target and
 * the status texts. Later tests cover empty lists, focused paths that are not displayed, path
 * comparison, status wording and the grid rule.
 */
#include "native/file_list/keyboard_selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/file_list/items_view_test_selection.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

using testing::item;
using testing::items;
using testing::numbered_entries;
using testing::TestItemsView;
using Path = std::filesystem::path;

// One key press of the table below, as the command dispatch runs it.
using Move = std::function<std::optional<Path>(std::span<const FileEntry>, NativeItemsViewSelection&,
                                               const NativeItemsViewContext&)>;

// The step is not given here: the move takes it from the context, a whole row of columns where the
// rows form a grid and one entry elsewhere.
Move down() {
  return [](auto entries, auto& selection, const auto& context) {
    return select_grid_row_displayed_entry(entries, selection, context, true);
  };
}
Move up() {
  return [](auto entries, auto& selection, const auto& context) {
    return select_grid_row_displayed_entry(entries, selection, context, false);
  };
}
// Steps one entry. With from_keyboard_focus the step starts at the keyboard focus, otherwise at
// the folder focus; the two differ once a focus move has run. The flags are captured by value
// because the Move outlives this call.
Move offset(bool forward, NativeSelectionMode mode, bool from_keyboard_focus) {
  return [=](auto entries, auto& selection, const auto& context) {
    return select_offset_displayed_entry_with_endpoint_mode(entries, selection, context, forward, mode,
                                                            from_keyboard_focus, 1);
  };
}
// The distance is the context's page size, with 0 counted as 1, and the landing place is clamped
// to the list.
Move page(bool forward, NativeSelectionMode mode) {
  return [=](auto entries, auto& selection, const auto& context) {
    return select_paged_displayed_entry_with_mode(entries, selection, context, forward, mode);
  };
}
// The landing place is the first or last entry whatever the current position; in Range mode the
// anchor decides the other end of the selection.
Move edge(bool to_first, NativeSelectionMode mode, bool from_keyboard_focus) {
  return [=](auto entries, auto& selection, const auto& context) {
    return select_edge_displayed_entry_with_endpoint_mode(entries, selection, context, to_first, mode,
                                                          from_keyboard_focus);
  };
}
// Moves the keyboard focus and the scroll target but leaves selection, folder focus and anchor
// alone, so a later toggle or range can act from the new place.
Move focus(bool forward) {
  return [=](auto entries, auto& selection, const auto& context) {
    return move_file_list_focus(entries, selection, context, forward);
  };
}
Move focus_edge(bool to_first) {
  return [=](auto entries, auto& selection, const auto& context) {
    return move_file_list_focus_to_edge(entries, selection, context, to_first);
  };
}
// Acts on the entry under the keyboard focus, and brings the folder focus and the anchor to it
// whether the entry was added or removed.
Move toggle() {
  return [](auto entries, auto& selection, const auto& context) {
    return toggle_focused_displayed_entry_selection(entries, selection, context);
  };
}

// One table row: the list and its layout, the keys, then the state expected after the last key.
// The expected keyboard_focus also serves as the expected scroll target and return value.
struct Sequence {
  const char* what;
  std::size_t count;
  NativeLocationKind location;
  NativeFileViewMode::Value mode;
  // Columns come before page size here, the reverse of their order in NativeItemsViewContext.
  std::uint32_t columns;
  std::uint32_t page_size;
  std::optional<std::size_t> start;  // the entry selected (Replace) before the keys
  std::vector<Move> keys;
  std::vector<Path> selected;
  // The folder's own focus, which can lag behind keyboard_focus: after three Control+Down from
  // entry 2 it is still 2 while the keyboard focus is 5.
  std::optional<Path> focus;
  std::optional<Path> anchor;
  std::optional<Path> keyboard_focus;
};

TEST(KeyboardSelectionTest, SequencesOfKeys) {
  constexpr auto Folder = NativeLocationKind::Folder;
  constexpr auto Replace = NativeSelectionMode::Replace;
  constexpr auto Range = NativeSelectionMode::Range;
  // Worked rows: in Medium icons with 4 columns and 10 entries, Down twice from 2 gives 6, then
  // 10, clamped to 9. Page Down by 12 from 25 gives 37, clamped to 29. Shift+Down twice and
  // Shift+Up three times from 3 visit 4, 5, 4, 3, 2, and with the anchor still at 3 the selection
  // ends as 2 to 3. Rows whose text begins with "then" replay the earlier keys themselves, since
  // each row starts from a new view.
  const Sequence sequences[] = {
      {"Down at the last entry stays", 5, Folder, NativeFileViewMode::Details, 1, 1, 4, {down()}, {item(4)}, item(4),
       item(4), item(4)},
      {"Up at the first entry stays", 5, Folder, NativeFileViewMode::List, 1, 1, 0, {up(), up()}, {item(0)}, item(0),
       item(0), item(0)},
      {"Down with nothing selected takes the first", 5, Folder, NativeFileViewMode::Details, 1, 1, std::nullopt,
       {down()}, {item(0)}, item(0), item(0), item(0)},
      {"Up with nothing selected takes the first", 5, Folder, NativeFileViewMode::Details, 1, 1, std::nullopt, {up()},
       {item(0)}, item(0), item(0), item(0)},
      {"Page Up with nothing selected takes the first", 5, Folder, NativeFileViewMode::Details, 1, 3, std::nullopt,
       {page(false, Replace)}, {item(0)}, item(0), item(0), item(0)},
      {"End takes the last", 5, Folder, NativeFileViewMode::Details, 1, 1, std::nullopt, {edge(false, Replace, false)},
       {item(4)}, item(4), item(4), item(4)},
      {"Medium icons: Down steps a row, then clamps to the last", 10, Folder, NativeFileViewMode::MediumIcons, 4, 1, 2,
       {down(), down()}, {item(9)}, item(9), item(9), item(9)},
      {"Medium icons: Up from the first row goes to the first", 10, Folder, NativeFileViewMode::MediumIcons, 4, 1, 2,
       {up()}, {item(0)}, item(0), item(0), item(0)},
      {"Gallery is a grid whatever its mode", 10, NativeLocationKind::Gallery, NativeFileViewMode::Details, 3, 1, 1,
       {down()}, {item(4)}, item(4), item(4), item(4)},
      {"Tiles step one entry", 10, Folder, NativeFileViewMode::Tiles, 2, 1, 1, {down()}, {item(2)}, item(2), item(2),
       item(2)},
      {"This PC steps one entry in an icon view", 10, NativeLocationKind::ThisPc, NativeFileViewMode::LargeIcons, 4,
       1, 1, {down()}, {item(2)}, item(2), item(2), item(2)},
      {"Page Down by the page size", 30, Folder, NativeFileViewMode::Details, 1, 12, 0, {page(true, Replace)},
       {item(12)}, item(12), item(12), item(12)},
      {"Page Down clamps to the last", 30, Folder, NativeFileViewMode::Details, 1, 12, 25, {page(true, Replace)},
       {item(29)}, item(29), item(29), item(29)},
      {"A page size of 0 counts as 1", 30, Folder, NativeFileViewMode::Details, 1, 0, 5, {page(true, Replace)},
       {item(6)}, item(6), item(6), item(6)},
      {"Shift+Down twice grows from the anchor", 10, Folder, NativeFileViewMode::Details, 1, 1, 3,
       {offset(true, Range, false), offset(true, Range, false)}, items(3, 5), item(5), item(3), item(5)},
      {"then Shift+Up three times shrinks past it", 10, Folder, NativeFileViewMode::Details, 1, 1, 3,
       {offset(true, Range, false), offset(true, Range, false), offset(false, Range, false),
        offset(false, Range, false), offset(false, Range, false)},
       items(2, 3), item(2), item(3), item(2)},
      {"Shift+End from the anchor", 10, Folder, NativeFileViewMode::Details, 1, 1, 4, {edge(false, Range, false)},
       items(4, 9), item(9), item(4), item(9)},
      {"then Shift+Home", 10, Folder, NativeFileViewMode::Details, 1, 1, 4,
       {edge(false, Range, false), edge(true, Range, false)}, items(0, 4), item(0), item(4), item(0)},
      {"Shift+Page Down from the anchor", 30, Folder, NativeFileViewMode::Details, 1, 10, 5, {page(true, Range)},
       items(5, 15), item(15), item(5), item(15)},
      {"Control+Down three times moves only the keyboard focus", 10, Folder, NativeFileViewMode::Details, 1, 1, 2,
       {focus(true), focus(true), focus(true)}, {item(2)}, item(2), item(2), item(5)},
      {"then Control+Space adds that entry", 10, Folder, NativeFileViewMode::Details, 1, 1, 2,
       {focus(true), focus(true), focus(true), toggle()}, {item(2), item(5)}, item(5), item(5), item(5)},
      {"Control+Space on the only selected entry empties the selection", 10, Folder, NativeFileViewMode::Details, 1, 1,
       6, {toggle()}, {}, item(6), item(6), item(6)},
      {"Control+Shift+Down steps from the keyboard focus", 10, Folder, NativeFileViewMode::Details, 1, 1, 2,
       {focus(true), focus(true), offset(true, Range, true)}, items(2, 5), item(5), item(2), item(5)},
      {"while Shift+Down steps from the folder focus", 10, Folder, NativeFileViewMode::Details, 1, 1, 2,
       {focus(true), focus(true), offset(true, Range, false)}, items(2, 3), item(3), item(2), item(3)},
      {"Control+Shift+End from the anchor to the last", 10, Folder, NativeFileViewMode::Details, 1, 1, 7,
       {edge(false, Range, true)}, items(7, 9), item(9), item(7), item(9)},
      {"Control+End and Control+Home", 10, Folder, NativeFileViewMode::Details, 1, 1, 3,
       {focus_edge(false), focus_edge(true), focus(false)}, {item(3)}, item(3), item(3), item(0)},
      {"Control+Up at the first entry stays", 10, Folder, NativeFileViewMode::Details, 1, 1, 0, {focus(false)},
       {item(0)}, item(0), item(0), item(0)},
  };
  for (const auto& sequence : sequences) {
    const auto entries = numbered_entries(sequence.count);
    TestItemsView view;
    // Without a start both focuses and the anchor stay empty, which is how the rows with nothing
    // selected reach the first entry.
    if (sequence.start) {
      view.select_path_with_mode(item(*sequence.start), NativeSelectionMode::Replace);
      view.keyboard_focus = item(*sequence.start);
    }
    // Page size and columns are both numbers given by position, so swapping them would still
    // compile and only the grid and page rows would notice.
    const NativeItemsViewContext context{sequence.location, sequence.mode, sequence.page_size, sequence.columns, {}};
    auto selection = view.selection();
    std::optional<Path> landed;
    // Each key sees the state the one before it left. Only the last return value is kept, so a
    // wrong step in between shows only through the final state.
    for (const auto& key : sequence.keys) landed = key(entries, selection, context);
    EXPECT_EQ(view.selected_paths, sequence.selected) << sequence.what;
    EXPECT_EQ(view.focus_path, sequence.focus) << sequence.what;
    EXPECT_EQ(view.anchor_path, sequence.anchor) << sequence.what;
    EXPECT_EQ(view.keyboard_focus, sequence.keyboard_focus) << sequence.what;
    // The scroll target is empty at the start, so a match proves that the move set it and that the
    // list follows the keyboard focus.
    EXPECT_EQ(view.scroll_target, sequence.keyboard_focus) << sequence.what;
    EXPECT_EQ(landed, sequence.keyboard_focus) << sequence.what;
    // The view starts with an old error text; a move has to clear it.
    EXPECT_EQ(view.error_message, std::nullopt) << sequence.what;
  }
}

TEST(KeyboardSelectionTest, EveryMoveOnAnEmptyListClearsCursorsAndSaysSo) {
  // The order matters: the checks below tell the focus moves from the others by index, so a new
  // selection move belongs before focus(true).
  const std::vector<Move> moves{down(),
                                up(),
                                offset(true, NativeSelectionMode::Range, true),
                                page(false, NativeSelectionMode::Range),
                                edge(true, NativeSelectionMode::Replace, false),
                                toggle(),
                                focus(true),
                                focus_edge(false)};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    TestItemsView view;
    // Nothing is displayed, yet all cursors hold a path, so the checks see real clearing and not
    // values that were empty from the start.
    view.select_path_with_mode(item(1), NativeSelectionMode::Replace);
    view.keyboard_focus = item(1);
    view.scroll_target = item(1);
    auto selection = view.selection();
    EXPECT_EQ(moves[i]({}, selection, NativeItemsViewContext{}), std::nullopt);
    EXPECT_EQ(view.keyboard_focus, std::nullopt) << i;
    EXPECT_EQ(view.scroll_target, std::nullopt) << i;
    EXPECT_EQ(view.status_message, native_text("status.items_view_empty")) << i;
    EXPECT_EQ(view.error_message, std::nullopt) << i;
    // For indices 0 to 5 the selection, folder focus and anchor must be emptied too; for 6 and 7
    // they must survive.
    const bool focus_move = i >= 6;  // the two focus moves leave the selection alone
    EXPECT_EQ(view.selected_paths.empty(), !focus_move) << i;
    EXPECT_EQ(view.focus_path.has_value(), focus_move) << i;
    EXPECT_EQ(view.anchor_path.has_value(), focus_move) << i;
  }
}

TEST(KeyboardSelectionTest, AFilteredOutFocusIsNoPosition) {
  const auto entries = numbered_entries(6);
  TestItemsView view;
  view.select_path_with_mode("/data/hidden.txt", NativeSelectionMode::Replace);  // no longer displayed
  auto selection = view.selection();
  // Neither the folder focus nor the keyboard focus gives a displayed entry, so the move acts as
  // if nothing were selected and takes entry 0.
  select_grid_row_displayed_entry(entries, selection, {}, true);
  EXPECT_EQ(view.selected_paths, std::vector<Path>{item(0)});

  // With the keyboard focus displayed, moves start from there.
  view.select_path_with_mode("/data/hidden.txt", NativeSelectionMode::Replace);
  // Overwrites the entry 0 that the previous move left here. The folder focus is again not
  // displayed, so the step falls back to the keyboard focus, from 3 to 4.
  view.keyboard_focus = item(3);
  select_grid_row_displayed_entry(entries, selection, {}, true);
  EXPECT_EQ(view.selected_paths, std::vector<Path>{item(4)});

  // A Range whose anchor is filtered out grows from the folder focus.
  view.select_path_with_mode(item(2), NativeSelectionMode::Replace);
  // Replace has just put the anchor on item 2, so it must be overwritten after the selection. The
  // move then steps from folder focus 2 to 3 and makes 2 the new anchor.
  view.anchor_path = "/data/hidden.txt";
  select_offset_displayed_entry_with_endpoint_mode(entries, selection, {}, true, NativeSelectionMode::Range, false, 1);
  EXPECT_EQ(view.selected_paths, items(2, 3));
  EXPECT_EQ(view.anchor_path, item(2));
}

TEST(KeyboardSelectionTest, PathsAreComparedComponentByComponent) {
  const auto entries = numbered_entries(4);
  TestItemsView view;
  // The doubled and trailing slashes must still match entry 1, so Down lands on 2; if the path
  // counted as not displayed, Down would land on 0. The == of std::filesystem::path would not do,
  // as it treats a trailing slash as an extra empty component.
  view.select_path_with_mode("/data//item1.txt/", NativeSelectionMode::Replace);
  auto selection = view.selection();
  select_grid_row_displayed_entry(entries, selection, {}, true);
  EXPECT_EQ(view.selected_paths, std::vector<Path>{item(2)});
  EXPECT_EQ(native_displayed_entry_index(entries, Path("/DATA/item1.txt")), std::nullopt);  // case matters
}

// The same view runs through all steps: Down selects item 0, two focus moves reach 1 and 2, and
// the last move ranges from anchor 0 to the end. One selected entry is reported by name, the three
// of the range by count.
TEST(KeyboardSelectionTest, StatusTextsUseTheDisplayName) {
  auto entries = numbered_entries(3);
  TestItemsView view;
  auto selection = view.selection();
  NativeItemsViewContext context;
  context.view_options.show_extensions = false;
  select_grid_row_displayed_entry(entries, selection, context, true);
  EXPECT_EQ(view.status_message, native_format_text("status.selected_name", {{"name", "item0"}}));
  move_file_list_focus(entries, selection, context, true);
  EXPECT_EQ(view.status_message, native_format_text("status.focused", {{"name", "item1"}}));
  context.view_options.show_extensions = true;
  move_file_list_focus(entries, selection, context, true);
  EXPECT_EQ(view.status_message, native_format_text("status.focused", {{"name", "item2.txt"}}));
  edge(false, NativeSelectionMode::Range, false)(entries, selection, context);
  EXPECT_EQ(view.status_message, format_item_count(3, "status.action.selected"));
}

// Folder, Home and Trash follow the view mode, while Gallery is a grid in every mode and This PC
// and Network in none. This decides whether Up and Down step by the column count or by one entry.
TEST(KeyboardSelectionTest, GridRule) {
  for (auto mode : NativeFileViewMode::all) {
    const bool icons = NativeFileViewMode(mode).is_icon_view();
    EXPECT_EQ(native_items_view_rows_form_grid(NativeLocationKind::Folder, mode), icons);
    EXPECT_EQ(native_items_view_rows_form_grid(NativeLocationKind::Home, mode), icons);
    EXPECT_EQ(native_items_view_rows_form_grid(NativeLocationKind::Trash, mode), icons);
    EXPECT_TRUE(native_items_view_rows_form_grid(NativeLocationKind::Gallery, mode));
    EXPECT_FALSE(native_items_view_rows_form_grid(NativeLocationKind::ThisPc, mode));
    EXPECT_FALSE(native_items_view_rows_form_grid(NativeLocationKind::Network, mode));
  }
}

}  // namespace
}  // namespace quillmere::native
