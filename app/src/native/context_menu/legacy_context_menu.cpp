/*
 * Builds two longer command lists, the full menu and the compression formats, and lays out and
 * draws their rows. Constant tables give each row's order, label key and condition, which is
 * checked against the window's state when a list is built. The items then become visual rows with
 * glyph, group and shortcut, receive one common width, and are drawn one at a time, each call
 * reporting whether its row was activated. Fitting measures text, so it needs ImGui's current
 * font.
 */
#include "native/context_menu/legacy_context_menu.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "native/accessibility/accessibility_tree.h"
#include "native/command_bar/command_bar_items.h"
#include "native/command_bar/menu_keyboard.h"
#include "native/commands/keyboard_shortcut.h"
#include "native/context_menu/context_menu_rows.h"
#include "native/dialogs/dialog_frame.h"
#include "native/localization/localization.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace {

using K = NativeCommandKind;

// Names the flag of the state that a row depends on, so the tables can stay constant data. A new
// value needs its own case in enabled_by, or its rows stay disabled.
enum class Enable : std::uint8_t { Always, Selection, SingleFolder, SingleOutsideTrash, Folder, SingleArchive };

// Holds the key of the label rather than its text, which is looked up each time a list is built.
struct Row {
  NativeCommandKind command;
  const char* key;
  Enable enable;
};

// The order here is the order on screen. Rows of one group have to stay next to each other, since
// a new group is marked wherever neighbours differ. Unpin, Eject and Disconnect have no row of
// their own: the builder puts them in at the Pin row.
constexpr Row kCompatibilityRows[] = {
    {K::Open, "command.open", Enable::Selection},
    {K::OpenInNewTab, "command.open_in_new_tab", Enable::SingleFolder},
    {K::OpenInNewWindow, "command.open_in_new_window", Enable::SingleFolder},
    {K::OpenWith, "command.open_with", Enable::Selection},
    {K::Cut, "command.cut", Enable::Selection},
    {K::Copy, "command.copy", Enable::Selection},
    {K::Share, "command.share", Enable::Selection},
    {K::CopyAsPath, "command.copy_as_path", Enable::Selection},
    {K::CreateShortcut, "command.create_shortcut", Enable::Selection},
    {K::Paste, "command.paste", Enable::Folder},
    {K::PinToQuickAccess, "command.pin_quick_access", Enable::Selection},
    {K::AddToFavorites, "command.add_to_favorites", Enable::SingleFolder},
    {K::CompressToZip, "command.compress_zip", Enable::Selection},
    {K::ExtractAll, "command.extract_all", Enable::SingleArchive},
    {K::CompressToTar, "command.compress_tar", Enable::Selection},
    {K::CompressToTarGzip, "command.compress_targz", Enable::Selection},
    {K::CompressToSevenZip, "command.compress_7z", Enable::Selection},
    {K::CompressToRar, "command.compress_rar", Enable::Selection},
    {K::CompressToCpio, "command.compress_cpio", Enable::Selection},
    {K::CompressToNuPkg, "command.compress_nupkg", Enable::Selection},
    {K::CompressToUu, "command.compress_uu", Enable::Selection},
    {K::CompressToXar, "command.compress_xar", Enable::Selection},
    {K::StartRename, "command.rename", Enable::SingleOutsideTrash},
    {K::Delete, "command.delete", Enable::Selection},
    {K::Properties, "command.get_info", Enable::Selection},
    {K::Refresh, "command.refresh", Enable::Always},
};

// Repeats the run from CompressToTar to CompressToXar in the table above, with the same keys and
// conditions. A format added to one table does not appear in the other.
constexpr Row kCompressionRows[] = {
    {K::CompressToTar, "command.compress_tar", Enable::Selection},
    {K::CompressToTarGzip, "command.compress_targz", Enable::Selection},
    {K::CompressToSevenZip, "command.compress_7z", Enable::Selection},
    {K::CompressToRar, "command.compress_rar", Enable::Selection},
    {K::CompressToCpio, "command.compress_cpio", Enable::Selection},
    {K::CompressToNuPkg, "command.compress_nupkg", Enable::Selection},
    {K::CompressToUu, "command.compress_uu", Enable::Selection},
    {K::CompressToXar, "command.compress_xar", Enable::Selection},
};

bool enabled_by(Enable enable, const NativeContextMenuState& state) {
  switch (enable) {
    case Enable::Always: return true;
    case Enable::Selection: return state.has_selection;
    case Enable::SingleFolder: return state.single_folder_selected;
    case Enable::SingleOutsideTrash: return state.single_item_outside_trash;
    case Enable::Folder: return state.location_is_folder;
    case Enable::SingleArchive: return state.single_extractable_archive;
  }
  // Reached only by a value outside the enumeration, which leaves the row disabled.
  return false;
}

// The flag is worked out once, here; when the selection changes later, the list has to be built
// again to show it.
NativeContextMenuItem item_of(const Row& row, const NativeContextMenuState& state) {
  return {row.command, native_text(row.key), enabled_by(row.enable, state)};
}

constexpr float kIconBoxInset = 8;
constexpr float kMinimumIconBox = 12;
constexpr float kHoverRounding = 4;
// Has to equal the gap that native_fit_legacy_context_menu_rows allows for; a larger one here
// would clip the label of the widest row.
constexpr float kLabelShortcutGap = 8;

}  // namespace

// Walks the table once, leaving out or replacing rows and adding others as the state requires.
// Rows whose condition fails are still listed, only disabled, so the menu keeps its shape; a
// selected connection is what removes rows altogether.
NativeLegacyContextMenuDialog native_legacy_context_menu_dialog_for_quick_access_selection(
    const NativeContextMenuState& state, bool all_selected_pinned) {
  NativeLegacyContextMenuDialog dialog;
  dialog.title = native_text("command.show_more_options");
  bool eject_inserted = false;
  for (const Row& row : kCompatibilityRows) {
    // A connection is never offered to be cut, renamed or deleted.
    const bool takes_away = row.command == K::Cut || row.command == K::StartRename || row.command == K::Delete;
    if (takes_away && state.connection_selected) continue;
    NativeContextMenuItem item = item_of(row, state);
    // Taken from the table row and not from the item, so Eject and Disconnect still find their
    // place after Pin has been replaced by Unpin.
    const bool pin = row.command == K::PinToQuickAccess;
    if (pin && all_selected_pinned) {
      // Unpin takes Pin's place in the list and keeps its condition, a selection.
      item = {K::UnpinFromQuickAccess, native_text("command.unpin_quick_access"), state.has_selection};
    }
    dialog.items.push_back(std::move(item));
    if (pin && state.single_mounted_volume_selected && !eject_inserted) {
      dialog.items.push_back({K::EjectDrive, native_text("command.eject"), true});
      eject_inserted = true;
    }
    // Independent of the volume's test above: with both flags set, Disconnect would follow Eject.
    if (pin && state.single_network_share_selected) {
      dialog.items.push_back({K::DisconnectNetworkDrive, native_text("command.disconnect_network_drive"), true});
    }
  }
  return dialog;
}

// With nothing selected, the eight formats are still listed, all of them disabled.
NativeLegacyContextMenuDialog native_compression_options_dialog(const NativeContextMenuState& state) {
  NativeLegacyContextMenuDialog dialog;
  dialog.title = native_text("command.more_compression_formats");
  for (const Row& row : kCompressionRows) dialog.items.push_back(item_of(row, state));
  return dialog;
}

std::pair<std::int32_t, std::int32_t> native_legacy_context_menu_position(float x, float y) {
  // std::lround takes halves away from zero; the clamp keeps a wild pointer
  // inside the 32-bit range.
  const auto whole = [](float value) {
    // A double holds both limits exactly, whereas a float would round the upper one to 2147483648,
    // one past the range. Within the limits, 10.5 becomes 11 and -10.5 becomes -11.
    const double clamped = std::clamp<double>(value, INT32_MIN, INT32_MAX);
    return static_cast<std::int32_t>(std::lround(clamped));
  };
  return {whole(x), whole(y)};
}

// Carries the previous row's group along to find where a new one starts: groups 0, 0, 1 give
// false, false, true. Only neighbours are compared, so a group that comes back later is marked
// again. The width of the rows is left at its default for the fitting step to set.
std::vector<NativeLegacyContextMenuVisualRow> native_legacy_context_menu_visual_rows(
    const std::vector<NativeContextMenuItem>& items) {
  std::vector<NativeLegacyContextMenuVisualRow> rows;
  rows.reserve(items.size());
  std::uint8_t previous = native_context_menu_no_group;
  for (const NativeContextMenuItem& item : items) {
    const NativeContextMenuVisualMetadata metadata = native_context_menu_visual_metadata(item.command);
    NativeLegacyContextMenuVisualRow row;
    row.command = item.command;
    row.label = item.label;
    row.enabled = item.enabled;
    row.glyph = metadata.glyph;
    row.group = metadata.group;
    row.starts_group = previous != native_context_menu_no_group && previous != metadata.group;
    previous = metadata.group;
    row.shortcut = native_menu_shortcut_label(item.command);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Gives all rows the width the widest one needs, at least 224, so that highlights and shortcuts
// line up. With insets of 52 and 14, a label of 200 points and a shortcut of 40 need 52 + 200 + 14
// + 8 + 40 = 314. The second pass is needed because the maximum is known only after the first.
void native_fit_legacy_context_menu_rows(std::vector<NativeLegacyContextMenuVisualRow>& rows) {
  // The gap the row keeps between its label and its shortcut.
  constexpr float kLabelGap = 8;
  float width = 224;
  for (const NativeLegacyContextMenuVisualRow& row : rows) {
    // The right inset counts with or without a shortcut, so a label standing alone keeps a margin
    // too.
    float needed = row.label_inset + ImGui::CalcTextSize(row.label.c_str()).x + row.shortcut_inset;
    if (row.shortcut) needed += kLabelGap + ImGui::CalcTextSize(row.shortcut->c_str()).x;
    width = std::max(width, std::ceil(needed));
  }
  for (NativeLegacyContextMenuVisualRow& row : rows) row.row_width = width;
}

std::vector<NativeLegacyContextMenuVisualRow> native_legacy_context_menu_fitted_rows(
    const std::vector<NativeContextMenuItem>& items) {
  // The fitting reads the labels and shortcuts that this step fills in, so the order is fixed.
  std::vector<NativeLegacyContextMenuVisualRow> rows = native_legacy_context_menu_visual_rows(items);
  native_fit_legacy_context_menu_rows(rows);
  return rows;
}

// Fitted rows share one width, so the first speaks for all; an empty list has no first row and
// gets the minimum. The rows are built and measured again on each call, so a caller that already
// holds fitted rows can read row_width instead.
float native_legacy_context_menu_rows_width(const std::vector<NativeContextMenuItem>& items) {
  const std::vector<NativeLegacyContextMenuVisualRow> rows = native_legacy_context_menu_fitted_rows(items);
  return rows.empty() ? 224 : rows.front().row_width;
}

// Pushes onto two ImGui stacks, so each call needs one
// native_pop_legacy_context_menu_popup_layout. The item width belongs to the current window, so
// both calls have to be made inside the same one.
void native_apply_legacy_context_menu_popup_layout() {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
  ImGui::PushItemWidth(native_legacy_context_menu_width);
}

void native_pop_legacy_context_menu_popup_layout() {
  ImGui::PopItemWidth();
  ImGui::PopStyleVar();
}

// Gives true when an enabled row is activated by the pointer, the menu keyboard or the
// accessibility bridge. The label doubles as the ImGui id, so the labels within one window have to
// differ. The row must have been fitted first if it is to share the menu's width.
bool native_add_legacy_context_menu_row_button(const NativeLegacyContextMenuVisualRow& row,
                                               std::optional<ImTextureID> icon) {
  const ImVec2 size(row.row_width, row.row_height);
  const ImGuiID id = ImGui::GetID(row.label.c_str());
  // Read before the item is submitted, because submitting moves the cursor on to the next row.
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  bool clicked = false;
  bool hovered = false;
  bool held = false;
  if (row.enabled) {
    clicked = ImGui::InvisibleButton(row.label.c_str(), size);
    hovered = ImGui::IsItemHovered();
    held = ImGui::IsItemActive();
  } else {
    // Hover only: no click, no focus.
    ImGui::Dummy(size);
  }
  const ImVec2 bottom_right(top_left.x + size.x, top_left.y + size.y);
  const NativeMenuKeyboardScope::Row keys = native_menu_keyboard_row(row.enabled);

  NativeAccessibilityNode& node = native_accessibility_tree().node(id);
  node.role = NativeAccessibilityRole::Button;
  node.label = row.label;
  node.enabled = row.enabled;
  node.focused = keys.highlighted;
  node.actions = {NativeAccessibilityAction::Click};
  // Asked for whether or not the row is enabled or already clicked; the line below then ignores
  // the answer for a disabled row.
  const bool requested = native_take_accessibility_click(id);
  clicked = row.enabled && (clicked || requested || keys.activated);

  // Input is settled by now, so a row scrolled out of view skips only its painting.
  if (!ImGui::IsRectVisible(top_left, bottom_right)) return clicked;
  const ImGuiStyle& style = ImGui::GetStyle();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImU32 text_colour = ImGui::GetColorU32(style.Colors[row.enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled]);
  if (keys.lit) {
    // Held can be true only for an enabled row, since a disabled one has no button that could
    // become active.
    draw->AddRectFilled(top_left, bottom_right,
                        ImGui::GetColorU32(held ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered), kHoverRounding);
  }
  const float centre_y = top_left.y + size.y / 2;
  const float icon_centre_x = top_left.x + row.icon_column_width / 2;
  // The row's height limits the icon, but not below 12. A row 24 high allows 16, so an icon size
  // of 20 is cut to 16; a row 16 high would allow 8 and is raised to 12.
  const float box = std::max(kMinimumIconBox, std::min(row.icon_size, row.row_height - kIconBoxInset));
  if (icon) {
    // Only the texture's id is known here, not its size, so the image fills the square whatever
    // its proportions.
    draw->AddImage(*icon, ImVec2(icon_centre_x - box / 2, centre_y - box / 2),
                   ImVec2(icon_centre_x + box / 2, centre_y + box / 2), ImVec2(0, 0), ImVec2(1, 1), text_colour);
  } else {
    native_draw_context_menu_row_symbol(*draw, row.command.kind, row.glyph, ImVec2(icon_centre_x, centre_y), box,
                                        text_colour);
  }
  // The label gives way to the shortcut: it is clipped before it.
  float label_right = bottom_right.x;
  if (row.shortcut) {
    const ImVec2 text = ImGui::CalcTextSize(row.shortcut->c_str());
    const ImVec2 at(bottom_right.x - row.shortcut_inset - text.x, centre_y - text.y / 2);
    shell::draw_text(*draw, at, text_colour, row.shortcut->c_str());
    label_right = at.x - kLabelShortcutGap;
  }
  const ImVec2 label = ImGui::CalcTextSize(row.label.c_str());
  // If the shortcut takes up the whole row, the maximum leaves a rectangle without width, and no
  // label shows, instead of one that ends before it starts.
  draw->PushClipRect(top_left, ImVec2(std::max(top_left.x, label_right), bottom_right.y), true);
  shell::draw_text(*draw, ImVec2(top_left.x + row.label_inset, centre_y - label.y / 2), text_colour, row.label.c_str());
  draw->PopClipRect();
  // Hovered is set only for an enabled row, so a disabled one shows no tooltip.
  if (hovered) ImGui::SetTooltip("%s", row.label.c_str());
  return clicked;
}

}  // namespace quillmere::native
