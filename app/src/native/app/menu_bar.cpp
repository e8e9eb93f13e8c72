// The window's menu bar, as the Windows file manager's classic one: hidden
// until Alt or F10, then a row of the five menus above the command bar, the
// keyboard's menu ringed and each title's access letter underlined; a menu
// opens below its title. An item picked (pointer, keyboard or assistive
// technology) hands its tag to the menu target, which queues its command
// for the next frame, and the bar hides.

#include "native/commands/menu_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "native/accessibility/accessibility_tree.h"
#include "native/app/native_quillmere_app.h"
#include "native/command_bar/command_bar_widgets.h"
#include "native/command_bar/menu_keyboard.h"
#include "native/commands/menu_command_queue.h"
#include "native/context_menu/context_menu_rows.h"
#include "native/dialogs/dialog_frame.h"
#include "native/theme/focus_indicator.h"
#include "native/theme/ui_scale.h"
#include "native/toolbar/widget_response.h"

namespace quillmere::native {

namespace {

constexpr float kTitlePadding = 8;

std::string popup_id(std::size_t menu) { return "##menu-bar-menu-" + std::to_string(menu); }

// The title's text, its access letter underlined.
void draw_title(ImDrawList& draw, const NativeMenuBarTitle& title, ImVec2 at, ImU32 color) {
  const char* text = title.text.c_str();
  draw.AddText(at, color, text, text + title.text.size());
  const float from = at.x + ImGui::CalcTextSize(text, text + title.underline_begin).x;
  const float to = at.x + ImGui::CalcTextSize(text, text + title.underline_end).x;
  const float y = std::round(at.y + ImGui::GetFontSize()) + 0.5f;
  draw.AddLine(ImVec2(from, y), ImVec2(to, y), color, 1);
}

}  // namespace

void NativeQuillmereApp::take_menu_bar_keys_before_drawing(shell::InputEventList& events) {
  NativeMenuBarState& bar = command_surface.menu_bar;
  // A dialog that keeps the keyboard, a text field, or another menu open
  // keeps Alt and F10 for itself; the bar goes.
  const bool own_menu_open = bar.popup_open && ImGui::IsPopupOpen(bar.popup_id, ImGuiPopupFlags_None);
  const bool other_menu_open = GImGui->OpenPopupStack.Size > 0 && !own_menu_open;
  if (dialog_keeps_keyboard() || dialogs.command_popup.has_value() || other_menu_open ||
      (!bar.keys.shown && text_field_has_keyboard())) {
    bar.keys.alt_alone = false;
    if (bar.keys.shown) bar.keys.hide();
    return;
  }
  native_take_menu_bar_keys(bar.keys, events, native_macos_system_menu_access_letters());
}

void NativeQuillmereApp::show_menu_bar(shell::WindowFrame& frame) {
  NativeMenuBarState& bar = command_surface.menu_bar;
  NativeMenuBarKeyboard& keys = bar.keys;
  const std::vector<NativeMacosSystemMenuGroup> groups = native_macos_system_menu_groups();
  if (groups.empty()) return;
  if (keys.highlighted >= groups.size()) keys.highlighted = 0;

  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const float height = native_scaled(native_menu_bar_row_height) - 2;
  const ImVec2 row_min = ImGui::GetCursorScreenPos();
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const bool mouse_moved = ImGui::GetIO().MouseDelta.x != 0 || ImGui::GetIO().MouseDelta.y != 0;
  std::vector<ImRect> titles;
  std::optional<std::size_t> clicked;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const NativeMenuBarTitle title = native_menu_bar_title(groups[i].title, groups[i].access_letter);
    const ImVec2 text_size = ImGui::CalcTextSize(title.text.c_str());
    if (i > 0) ImGui::SameLine(0, 2);
    ImGui::PushID(static_cast<int>(i));
    const bool pressed = ImGui::InvisibleButton("##menu-bar-title", ImVec2(text_size.x + 2 * kTitlePadding, height),
                                                ImGuiButtonFlags_PressedOnClick);
    const ImGuiID id = ImGui::GetItemID();
    ImGui::PopID();
    const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    titles.push_back(rect);
    const bool hovered = rect.Contains(mouse);
    const bool is_open = keys.open == i;
    const bool keyboard_on = !keys.open && keys.highlighted == i;
    if (is_open || keyboard_on || hovered) {
      draw.AddRectFilled(rect.Min, rect.Max,
                         ImGui::GetColorU32(is_open ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered), 4);
    }
    draw_title(draw, title, ImVec2(rect.Min.x + kTitlePadding, rect.Min.y + (height - ImGui::GetFontSize()) / 2),
               ImGui::GetColorU32(ImGuiCol_Text));
    // The ring stays where the keys act: on the bar's menu until one opens.
    paint_native_focus_indicator(draw, {rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y}, keyboard_on);
    native_button_accessibility(id, groups[i].title, true, is_open, std::string("menu-bar-") + groups[i].access_letter,
                                NativeAccessibilityRole::MenuItem);
    native_accessibility_tree().node(id).focused = keyboard_on;
    if (pressed || native_take_accessibility_click(id)) clicked = i;
    // With a menu open, the pointer moving onto another title opens that one.
    if (keys.open && !is_open && hovered && mouse_moved) keys.open_menu(i, false);
  }
  const ImRect row(row_min, ImVec2(titles.back().Max.x, row_min.y + height));

  if (clicked) {
    if (keys.open == clicked) {
      keys.open.reset();
      keys.highlighted = *clicked;
    } else {
      keys.open_menu(*clicked, false);
    }
  } else if (!keys.open &&
             (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)) &&
             !row.Contains(mouse)) {
    // A click elsewhere hides the bar, and acts where it lands.
    keys.hide();
    return;
  }

  // The pop-up follows the open menu.
  if (keys.open) {
    const std::string id = popup_id(*keys.open);
    if (bar.popup_open != keys.open) {
      ImGui::OpenPopup(id.c_str());
      bar.popup_open = keys.open;
      bar.popup_id = ImGui::GetID(id.c_str());
      command_surface.menu_keyboard.highlight_first = keys.open_on_first_row;
      frame.request_repaint();
    } else if (!ImGui::IsPopupOpen(id.c_str())) {
      // The toolkit closed it: a click outside it.
      keys.hide();
      bar.popup_open.reset();
      frame.request_repaint();
      return;
    }
  } else if (bar.popup_open) {
    const std::string id = popup_id(*bar.popup_open);
    if (ImGui::IsPopupOpen(id.c_str())) ImGui::ClosePopupToLevel(0, true);
    bar.popup_open.reset();
    frame.request_repaint();
  }
  if (!keys.open) return;

  const std::size_t menu = *keys.open;
  ImGui::SetNextWindowPos(ImVec2(titles[menu].Min.x, titles[menu].Max.y + 2), ImGuiCond_Appearing);
  NativeMenuWindowLook look;
  const bool open = ImGui::BeginPopup(popup_id(menu).c_str());
  look.end();
  if (!open) return;
  native_menu_accessibility(native_accessibility_tree(), groups[menu].title);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
  std::optional<NativeQuillmereCommand> picked;
  {
    NativeMenuKeyboardScope menu_keys(command_surface.menu_keyboard);
    for (const NativeMacosSystemMenuItem& item : groups[menu].items) {
      // An item with a key equivalent shows the keys that run it here.
      const std::optional<std::string> keys_text =
          item.shortcut && item.command ? native_menu_shortcut_label(*item.command) : std::nullopt;
      if (native_command_bar_menu_button_widget(item.label, keys_text, item.enabled) && item.command) {
        picked = item.command;
      }
    }
  }
  ImGui::PopStyleVar();
  if (picked) {
    // As a desktop's own menu would: the item's tag to the one target.
    if (const std::optional<std::uint16_t> tag = native_macos_system_menu_tag_for_command(*picked)) {
      reinterpret_cast<const NativeMacosSystemMenuTarget*>(native_macos_system_menu_action_target())
          ->menu_item_selected(*tag);
    }
    ImGui::CloseCurrentPopup();
    keys.hide();
    bar.popup_open.reset();
    frame.request_repaint();
  }
  ImGui::EndPopup();
}

}  // namespace quillmere::native
