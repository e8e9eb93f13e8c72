/*
 * Checks that a command value reaches the matching selection move and that other commands are
 * turned down. Each row of the first test puts a fresh TestItemsView in the same known state,
 * hands its selection() to run_items_view_keyboard_command and reads the outcome back through the
 * view, whose state the selection works on. The second test guards the border between the moves
 * and the other command kinds.
 */
#include "native/file_list/keyboard_commands.h"

#include <gtest/gtest.h>

#include "app/file_list/items_view_test_selection.h"

namespace quillmere::native {
namespace {

using testing::item;
using testing::items;
using testing::numbered_entries;
using testing::TestItemsView;
using Path = std::filesystem::path;

// The folder focus (4) and the keyboard focus (6) start apart, so a row shows which of them its
// command steps from: SelectNextRangeItem goes from 4 to 5, SelectNextFocusedRangeItem from 6 to
// 7, and both ranges begin at anchor 4.
TEST(KeyboardCommandsTest, EachCommandRunsItsMove) {
  // Ten entries in Medium icons with 3 columns and pages of 4; entry 4 is
  // selected (and the anchor) and the keyboard focus is on entry 6.
  struct Case {
    NativeQuillmereCommand command;
    std::vector<Path> selected;
    Path keyboard_focus;
  };
  // The bool in the last four rows changes meaning: for move_file_list_focus true is forward (6 to
  // 7), for move_file_list_focus_to_edge true is the first entry.
  const Case cases[] = {
      {NativeCommandKind::SelectNextItem, {item(5)}, item(5)},
      {NativeCommandKind::SelectPreviousItem, {item(3)}, item(3)},
      {NativeCommandKind::SelectNextGridRowItem, {item(7)}, item(7)},
      {NativeCommandKind::SelectPreviousGridRowItem, {item(1)}, item(1)},
      {NativeCommandKind::SelectNextPageItem, {item(8)}, item(8)},
      {NativeCommandKind::SelectPreviousPageItem, {item(0)}, item(0)},
      {NativeCommandKind::SelectNextPageRangeItem, items(4, 8), item(8)},
      {NativeCommandKind::SelectPreviousPageRangeItem, items(0, 4), item(0)},
      {NativeCommandKind::SelectNextRangeItem, items(4, 5), item(5)},
      {NativeCommandKind::SelectPreviousRangeItem, items(3, 4), item(3)},
      {NativeCommandKind::SelectNextFocusedRangeItem, items(4, 7), item(7)},
      {NativeCommandKind::SelectPreviousFocusedRangeItem, items(4, 5), item(5)},
      {NativeCommandKind::SelectFirstFocusedRangeItem, items(0, 4), item(0)},
      {NativeCommandKind::SelectLastFocusedRangeItem, items(4, 9), item(9)},
      {NativeCommandKind::SelectFirstRangeItem, items(0, 4), item(0)},
      {NativeCommandKind::SelectLastRangeItem, items(4, 9), item(9)},
      {NativeCommandKind::ToggleFocusedItemSelection, {item(4), item(6)}, item(6)},
      {NativeCommandKind::SelectFirstItem, {item(0)}, item(0)},
      {NativeCommandKind::SelectLastItem, {item(9)}, item(9)},
      {NativeQuillmereCommand::move_file_list_focus(true), {item(4)}, item(7)},
      {NativeQuillmereCommand::move_file_list_focus(false), {item(4)}, item(5)},
      {NativeQuillmereCommand::move_file_list_focus_to_edge(true), {item(4)}, item(0)},
      {NativeQuillmereCommand::move_file_list_focus_to_edge(false), {item(4)}, item(9)},
  };
  const auto entries = numbered_entries(10);
  // Page size comes before columns here: a page step goes from 4 to 8, a grid row step from 4 to
  // 7.
  const NativeItemsViewContext context{NativeLocationKind::Folder, NativeFileViewMode::MediumIcons, 4, 3, {}};
  for (const auto& c : cases) {
    TestItemsView view;
    view.select_path_with_mode(item(4), NativeSelectionMode::Replace);
    // Set separately, because select_path_with_mode changes the folder state and not the view's
    // keyboard focus.
    view.keyboard_focus = item(6);
    auto selection = view.selection();
    const auto landed = run_items_view_keyboard_command(c.command, entries, selection, context);
    const auto name = native_command_debug_text(c.command);
    ASSERT_TRUE(landed.has_value()) << name;
    EXPECT_EQ(*landed, c.keyboard_focus) << name;
    EXPECT_EQ(view.selected_paths, c.selected) << name;
    EXPECT_EQ(view.keyboard_focus, c.keyboard_focus) << name;
  }
}

TEST(KeyboardCommandsTest, OtherCommandsAreNotMoves) {
  std::size_t moves = 0;
  for (std::size_t kind = 0; kind < native_command_kind_count; ++kind) {
    moves += native_is_items_view_keyboard_command(static_cast<NativeCommandKind>(kind)) ? 1 : 0;
  }
  // The table above has 23 rows, but its last four come from two factories called with both bool
  // values: 19 plain kinds plus one for each factory make 21. A new move kind must raise this
  // number.
  EXPECT_EQ(moves, 21u);

  const auto entries = numbered_entries(3);
  TestItemsView view;
  view.select_path_with_mode(item(1), NativeSelectionMode::Replace);
  auto selection = view.selection();
  for (auto kind : {NativeCommandKind::SelectAll, NativeCommandKind::MoveNavigationTreeFocus,
                    NativeCommandKind::SetDetailsView, NativeCommandKind::Copy}) {
    // A command that is no move gives nullopt, which differs from a move's landing path, and
    // leaves selection and status as they were.
    EXPECT_FALSE(run_items_view_keyboard_command(kind, entries, selection, {}).has_value());
  }
  EXPECT_EQ(view.selected_paths, std::vector<Path>{item(1)});
  EXPECT_EQ(view.status_message, std::nullopt);
}

}  // namespace
}  // namespace quillmere::native
