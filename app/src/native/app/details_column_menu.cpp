// The Details view's column-header menu, opened by a secondary click on a
// title or its resize handle: the heading, one check row per column (Name
// ticked and inert), then Move left and Move right for the column the menu
// was opened on. Each pick acts and closes the menu.

#include <imgui.h>

#include "native/app/native_quillmere_app.h"
#include "native/command_bar/command_bar_items.h"
#include "native/command_bar/command_bar_widgets.h"
#include "native/command_bar/menu_keyboard.h"
#include "native/context_menu/context_menu_rows.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

constexpr const char* kColumnMenuId = "##details-column-menu";

}  // namespace

void NativeQuillmereApp::show_details_column_context_menu_for_response(bool secondary_clicked,
                                                                      NativeDetailsColumnKey key) {
  // Called within the column's own ID scope: one menu per column.
  if (secondary_clicked) ImGui::OpenPopup(kColumnMenuId);
  NativeMenuWindowLook look;
  const bool open = ImGui::BeginPopup(kColumnMenuId);
  look.end();
  if (!open) return;
  native_menu_accessibility(native_accessibility_tree(), native_text("menu.columns"));
  NativeMenuKeyboardScope menu_keys(command_surface.menu_keyboard);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 10);
  ImGui::TextUnformatted(native_text("menu.columns").c_str());
  ImGui::PopStyleColor();
  for (const NativeDetailsColumnMenuItem& item :
       native_details_column_menu_items(details_columns.details_column_visibility)) {
    ImGui::PushID(static_cast<int>(item.key));
    const bool clicked =
        native_command_bar_menu_button_widget(native_command_bar_check_box_label(item.label, item.ticked),
                                              std::nullopt, item.enabled, item.ticked,
                                              NativeAccessibilityRole::CheckBox, item.label);
    ImGui::PopID();
    if (clicked) {
      set_details_column_visible(item.key, !item.ticked);
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Separator();
  if (native_command_bar_menu_button_widget(native_text("command.move_left"), std::nullopt, true, std::nullopt,
                                            NativeAccessibilityRole::MenuItem)) {
    move_details_column_left(key);
    ImGui::CloseCurrentPopup();
  }
  if (native_command_bar_menu_button_widget(native_text("command.move_right"), std::nullopt, true, std::nullopt,
                                            NativeAccessibilityRole::MenuItem)) {
    move_details_column_right(key);
    ImGui::CloseCurrentPopup();
  }
  ImGui::PopStyleVar();
  ImGui::EndPopup();
}

}  // namespace quillmere::native
