/*
 * Checks the long compatibility menu and the list of compression formats, first as data and then
 * as measured rows. A selection state becomes a dialog with items, the items become visual rows
 * with group starts, and fitting gives those rows one common width. Fitting measures text, so that
 * test needs a toolkit context with a frame begun; the others run without one. The last two tests
 * cover plain functions for the pointer: rounding its position and deciding when a press closes
 * the menu.
 */
#include "native/context_menu/legacy_context_menu.h"

#include <gtest/gtest.h>

#include "app/preview_details/english_texts.h"
#include "native/dialogs/legacy_context_menu_view.h"
#include "app/support/headless_toolkit.h"

namespace quillmere::native {
namespace {

using K = NativeCommandKind;

// Keeps the order of the items, so comparing the result also checks where the enabled ones stand
// relative to each other.
std::vector<K> enabled_commands(const NativeLegacyContextMenuDialog& dialog) {
  std::vector<K> enabled;
  for (const auto& item : dialog.items) {
    if (item.enabled) enabled.push_back(item.command.kind);
  }
  return enabled;
}

TEST(LegacyContextMenu, NothingSelectedLeavesPasteAndRefresh) {
  // A fresh state has every flag off. The folder flag set next is what enables Paste; Refresh
  // depends on neither flag nor selection.
  NativeContextMenuState state;
  state.location_is_folder = true;
  const auto menu = native_legacy_context_menu_dialog_for_quick_access_selection(state, false);
  EXPECT_EQ(menu.title, "Compatibility context menu");
  EXPECT_EQ(menu.items.size(), 26u);
  EXPECT_FALSE(menu.position);
  EXPECT_EQ(enabled_commands(menu), (std::vector<K>{K::Paste, K::Refresh}));
  // The same state feeds the formats list. With nothing selected its eight rows are still there,
  // each one disabled.
  const auto formats = native_compression_options_dialog(state);
  EXPECT_EQ(formats.title, "Advanced compression formats");
  EXPECT_EQ(formats.items.size(), 8u);
  EXPECT_TRUE(enabled_commands(formats).empty());
  EXPECT_EQ(formats.items.front().command.kind, K::CompressToTar);
  EXPECT_EQ(formats.items.back().command.kind, K::CompressToXar);
}

// Being pinned changes the command and label at index 10 and adds no row. The volume does add one,
// Eject at index 11, so the count goes from 26 to 27 and the rows after it move down by one.
TEST(LegacyContextMenu, EjectFollowsPinAndPinnedSelectionsUnpin) {
  NativeContextMenuState state;
  state.has_selection = true;
  state.single_mounted_volume_selected = true;
  const auto menu = native_legacy_context_menu_dialog_for_quick_access_selection(state, true);
  ASSERT_EQ(menu.items.size(), 27u);
  EXPECT_EQ(menu.items[10].command.kind, K::UnpinFromQuickAccess);
  EXPECT_EQ(menu.items[10].label, "Unpin from Quick access");
  EXPECT_EQ(menu.items[11].command.kind, K::EjectDrive);
  EXPECT_TRUE(menu.items[11].enabled);
  EXPECT_EQ(menu.items[12].command.kind, K::AddToFavorites);
  EXPECT_EQ(menu.items[24].label, "Delete");  // not "Move to Trash"
}

TEST(LegacyContextMenu, SeparatorsStandWhereTheGroupChanges) {
  NativeContextMenuState state;
  const auto rows = native_legacy_context_menu_visual_rows(
      native_legacy_context_menu_dialog_for_quick_access_selection(state, false).items);
  // Collects the rows that have a separator above them. A separator depends on the group of the
  // row before, so reordering items can add or remove one even when no group number changes.
  std::vector<K> starts;
  for (const auto& row : rows) {
    if (row.starts_group) starts.push_back(row.command.kind);
  }
  // Open With (1) | Cut (2) ... Paste (2) | Pin (3) ... Delete (3) |
  // Properties (4) | Refresh (7); none inside the compression rows.
  EXPECT_EQ(starts, (std::vector<K>{K::Cut, K::PinToQuickAccess, K::Properties, K::Refresh}));
  // The first row has nothing above it to be separated from.
  EXPECT_FALSE(rows.front().starts_group);
  EXPECT_EQ(rows.front().glyph, "\xE2\x86\xB5");
  EXPECT_EQ(native_context_menu_visual_metadata(K::Back).glyph, "cmd");
  EXPECT_EQ(native_context_menu_visual_metadata(K::Back).group, 6);
}

TEST(LegacyContextMenu, NoLabelRunsUnderItsShortcutAndEveryRowIsAsWideAsTheWidest) {
  ImGuiContext* context = ImGui::CreateContext();
  testing::prepare_headless_toolkit_io({800, 600});
  ImGui::NewFrame();  // the frame's font measures the texts
  NativeContextMenuState state;
  state.has_selection = true;
  const auto items = native_legacy_context_menu_dialog_for_quick_access_selection(state, false).items;
  const auto rows = native_legacy_context_menu_fitted_rows(items);
  ASSERT_FALSE(rows.empty());
  // One width is shared by all rows, so the first row can speak for the menu. It is never below
  // 224, even when the labels are short.
  const float width = rows.front().row_width;
  EXPECT_GE(width, 224);
  // The function that gives just the width must agree with the fitted rows, or a window sized by
  // one would not match rows drawn by the other.
  EXPECT_EQ(native_legacy_context_menu_rows_width(items), width);
  bool a_shortcut_shown = false;
  for (const auto& row : rows) {
    EXPECT_EQ(row.row_width, width) << row.label;
    if (!row.shortcut) continue;
    a_shortcut_shown = true;
    // The menus show this desktop's keys, never the Mac's names.
    EXPECT_EQ(row.shortcut->find("Command"), std::string::npos) << *row.shortcut;
    EXPECT_EQ(row.shortcut->find("Option"), std::string::npos) << *row.shortcut;
    // The label is measured from the left edge and the shortcut from the right one. With a width
    // of 224, an inset of 14 and a shortcut 30 wide, for instance, the label has to end before 224
    // - 14 - 30 = 180.
    const float label_end = row.label_inset + ImGui::CalcTextSize(row.label.c_str()).x;
    const float shortcut_start = width - row.shortcut_inset - ImGui::CalcTextSize(row.shortcut->c_str()).x;
    EXPECT_LT(label_end, shortcut_start) << row.label << " / " << *row.shortcut;
  }
  // Rows without a shortcut are skipped above, so without this check the loop could pass having
  // compared nothing.
  EXPECT_TRUE(a_shortcut_shown);
  ImGui::EndFrame();
  ImGui::DestroyContext(context);
}

TEST(LegacyContextMenu, PointerPositionsRoundHalvesAwayFromZero) {
  using P = std::pair<std::int32_t, std::int32_t>;
  EXPECT_EQ(native_legacy_context_menu_position(10.5f, -3.5f), (P{11, -4}));
  EXPECT_EQ(native_legacy_context_menu_position(100.4f, 200.6f), (P{100, 201}));
  // Values beyond the 32-bit range stop at its ends. The limit has to come before the conversion,
  // since converting an out-of-range float to an integer is undefined in C++.
  EXPECT_EQ(native_legacy_context_menu_position(1e12f, -1e12f), (P{INT32_MAX, INT32_MIN}));
}

TEST(LegacyContextMenu, APressOutsideClosesItButNotTheOpeningOne) {
  const ImVec2 min(100, 100);
  const ImVec2 max(340, 400);
  // opened_now marks the frame in which the menu appears. The press that opened it is still
  // reported then, and it lies outside the menu, so without the flag the menu would close at once.
  // An empty position means there is no pointer, and then nothing closes.
  struct Case {
    bool shown, opened_now, pressed;
    std::optional<ImVec2> at;
    bool closes;
  };
  const Case cases[] = {
      {true, false, true, ImVec2(50, 50), true},    {true, true, true, ImVec2(50, 50), false},
      {true, false, true, ImVec2(340, 400), false},  // the edge is inside
      {true, false, true, ImVec2(200, 200), false}, {true, false, false, ImVec2(50, 50), false},
      {false, false, true, ImVec2(50, 50), false},  {true, false, true, std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_legacy_context_menu_outside_press(c.shown, c.opened_now, c.pressed, c.at, min, max), c.closes);
  }
}

}  // namespace
}  // namespace quillmere::native
