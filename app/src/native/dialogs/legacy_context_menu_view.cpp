/*
 * Draws the menu's rows as buttons into the current ImGui window and reports a picked command or a
 * cancel in the returned answer. A second function, free of ImGui calls, decides from a press and
 * the window's rectangle whether the menu should close.
 */
#include "native/dialogs/legacy_context_menu_view.h"

#include "native/accessibility/accessibility_tree.h"
#include "native/dialogs/dialog_frame.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

constexpr float kCancelHeight = 24;

}  // namespace

NativeLegacyContextMenuAnswer show_legacy_context_menu_dialog(const std::vector<NativeContextMenuItem>& items,
                                                              bool at_pointer) {
  NativeLegacyContextMenuAnswer answer;
  // Paired with the pop before the return; an early return added in between would skip that pop.
  native_apply_legacy_context_menu_popup_layout();
  const std::vector<NativeLegacyContextMenuVisualRow> rows = native_legacy_context_menu_fitted_rows(items);
  const float width = rows.empty() ? native_legacy_context_menu_width : rows.front().row_width;
  // An item without height reserves the row width, so the content has a width even when there are
  // no rows.
  ImGui::Dummy(ImVec2(width, 0));
  if (!at_pointer) {
    ImGui::TextUnformatted(native_text("dialog.legacy_context.choose").c_str());
    ImGui::Separator();
  }
  ImGui::PushID("legacy-rows");
  int index = 0;
  for (const NativeLegacyContextMenuVisualRow& row : rows) {
    // Numbering the rows keeps their ImGui ids apart even when two rows have the same label.
    ImGui::PushID(index++);
    if (row.starts_group) ImGui::Separator();
    // No list icons are drawn yet: each row shows its glyph.
    if (native_add_legacy_context_menu_row_button(row)) answer.picked = row.command;
    ImGui::PopID();
  }
  ImGui::PopID();
  if (!at_pointer) {
    ImGui::Separator();
    const std::string cancel = native_text("common.cancel");
    // Must be taken in the same id scope and with the same label as the button below, or the id
    // would not be the button's.
    const ImGuiID id = ImGui::GetID(cancel.c_str());
    const bool clicked = ImGui::Button(cancel.c_str(), ImVec2(width, kCancelHeight));
    native_describe_dialog_button(id, cancel, true);
    // The accessibility call stands first so that it runs even when the mouse clicked; after "||"
    // it would then be skipped.
    answer.cancelled = native_take_accessibility_click(id) || clicked;
  }
  native_pop_legacy_context_menu_popup_layout();
  return answer;
}

bool native_legacy_context_menu_outside_press(bool window_shown, bool opened_this_frame, bool pointer_pressed,
                                              std::optional<ImVec2> press_position, ImVec2 window_min,
                                              ImVec2 window_max) {
  if (!window_shown || opened_this_frame || !pointer_pressed || !press_position) return false;
  const ImVec2 at = *press_position;
  // With a window from x 100 to 300, a press at 300 is still inside and one at 301 is outside.
  const bool inside = at.x >= window_min.x && at.x <= window_max.x && at.y >= window_min.y && at.y <= window_max.y;
  return !inside;
}

}  // namespace quillmere::native
