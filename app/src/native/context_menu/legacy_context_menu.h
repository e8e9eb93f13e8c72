#pragma once
// The compatibility context menu (every file command in one flat list, all
// compression formats included) and the list of the advanced compression
// formats: one small menu-like window of the application object, at the
// pointer when the command came from a context-menu row, else centred with
// a prompt and Cancel.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "native/context_menu/context_menu_items.h"

namespace quillmere::native {

struct NativeLegacyContextMenuDialog {
  std::vector<NativeContextMenuItem> items;
  std::string title;  // the window's caption
  // The menu's top-left corner in the main window, in whole points.
  std::optional<std::pair<std::int32_t, std::int32_t>> position;
};

// The compatibility menu; `all_selected_pinned` turns Pin into Unpin.
NativeLegacyContextMenuDialog native_legacy_context_menu_dialog_for_quick_access_selection(
    const NativeContextMenuState& state, bool all_selected_pinned);

// The eight formats other than ZIP.
NativeLegacyContextMenuDialog native_compression_options_dialog(const NativeContextMenuState& state);

// A pointer position taken to whole points, halves away from zero.
std::pair<std::int32_t, std::int32_t> native_legacy_context_menu_position(float x, float y);

// One row ready to draw.
struct NativeLegacyContextMenuVisualRow {
  NativeQuillmereCommand command;
  std::string label;
  bool enabled = true;
  std::string_view glyph;
  std::optional<std::string> shortcut;  // as the menus show it ("Ctrl+C", "Super+Alt+C")
  bool starts_group = false;
  std::uint8_t group = 6;
  float row_width = 224;
  float row_height = 24;
  float icon_column_width = 36;
  float icon_size = 16;
  float label_inset = 52;
  float shortcut_inset = 14;
};

// The rows in order, a separator wherever the group changes.
std::vector<NativeLegacyContextMenuVisualRow> native_legacy_context_menu_visual_rows(
    const std::vector<NativeContextMenuItem>& items);
// Makes every row as wide as the widest needs in the current font (at least
// 224 points), so that no label runs under its shortcut: this desktop's
// shortcut texts ("Super+Alt+C") are longer than the symbols they stand for.
void native_fit_legacy_context_menu_rows(std::vector<NativeLegacyContextMenuVisualRow>& rows);
// The rows, fitted; and the width they take.
std::vector<NativeLegacyContextMenuVisualRow> native_legacy_context_menu_fitted_rows(
    const std::vector<NativeContextMenuItem>& items);
float native_legacy_context_menu_rows_width(const std::vector<NativeContextMenuItem>& items);

// Width 224 points, items 0 apart across and 1 down; undone by the pop.
void native_apply_legacy_context_menu_popup_layout();
void native_pop_legacy_context_menu_popup_layout();

// One row of the menu; true when an enabled row is clicked (pointer, the
// keyboard's activation or the accessibility bridge). A disabled row senses
// no click and takes no focus.
bool native_add_legacy_context_menu_row_button(const NativeLegacyContextMenuVisualRow& row,
                                               std::optional<ImTextureID> icon = std::nullopt);

}  // namespace quillmere::native
