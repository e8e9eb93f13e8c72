// The keys of the command bar and of an open menu, taken before anything is
// drawn. The toolkit's keyboard navigation is off, so neither a button nor
// a menu row can hold the keyboard by itself: the bar keeps its focused
// button and the menu its highlighted row (command_bar/), and both take
// their keys here, before the views and the window's shortcuts could act on
// them (an arrow would move the file selection, Enter open it).

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "native/app/native_quillmere_app.h"

namespace quillmere::native {

namespace {

bool toolkit_text_field_active() {
  if (ImGui::GetCurrentContext() == nullptr) return false;
  const ImGuiID active = ImGui::GetActiveID();
  return active != 0 && ImGui::GetInputTextState(active) != nullptr;
}

}  // namespace

bool NativeQuillmereApp::text_field_has_keyboard() const {
  return address_bar.address_editing || inline_rename.rename || toolkit_text_field_active();
}

void NativeQuillmereApp::take_command_surface_keys_before_drawing(shell::InputEventList& events) {
  NativeCommandBarKeyboardFocus& bar = command_surface.bar_keyboard;
  bar.pending.reset();
  command_surface.menu_keyboard.pending.reset();

  // A menu is open: its keys are its own, and letters typed while it is
  // open select nothing behind it.
  const bool any_menu_open =
      (ImGui::GetCurrentContext() != nullptr && GImGui->OpenPopupStack.Size > 0) || dialogs.command_popup.has_value();
  if (command_surface.menu_keyboard.still_open(any_menu_open)) {
    command_surface.menu_keyboard.pending = native_take_command_surface_keys(events);
    std::erase_if(events, [](const shell::InputEvent& event) {
      return event.kind == shell::InputEventKind::Text || event.kind == shell::InputEventKind::TextComposition;
    });
    return;
  }

  // A press of a pointer button hands the bar's keyboard back to the pointer.
  if (std::ranges::any_of(events, [](const shell::InputEvent& event) {
        return event.kind == shell::InputEventKind::PointerButton && event.pressed;
      })) {
    bar.focused_button.reset();
  }

  // The window asked for the bar (F6): its first command button, New, takes
  // the keyboard, from a text field too.
  if (keyboard_focus.focus_request == NativeFocusRegion::CommandBar) {
    keyboard_focus.focus_request.reset();
    keyboard_focus.focus_region = NativeFocusRegion::CommandBar;
    bar.focused_button = 0;
    if (toolkit_text_field_active()) ImGui::ClearActiveID();
  }
  if (keyboard_focus.focus_region != NativeFocusRegion::CommandBar) bar.focused_button.reset();
  // A dialog that keeps the keyboard has it; the bar gets it back when it closes.
  if (!bar.focused_button || dialog_keeps_keyboard()) return;

  // A text field that took the keyboard (the rename of the folder New made)
  // ends the bar's hold on it; the rename editor lies in the items view.
  if (text_field_has_keyboard()) {
    bar.focused_button.reset();
    if (inline_rename.rename) keyboard_focus.focus_region = NativeFocusRegion::ItemsView;
    return;
  }
  bar.pending = native_take_command_surface_keys(events);
}

}  // namespace quillmere::native
