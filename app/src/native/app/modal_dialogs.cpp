// The window's modal dialogs: which dialog is on top, and the input the
// frame hands it before anything is drawn. While a modal dialog is open it
// takes every key and click meant for what lies behind it: its dialog key
// (Tab, Shift+Tab, Space, Enter) goes to its focus (dialogs/dialog_keyboard.h),
// Escape to its own step (take_dialog_keyboard), every other key and typed
// text to nothing; a text field behind it gives up the keyboard, and the
// pointer is held off by the blocker that show_dialogs lays behind the
// dialogs (native_block_pointer_behind_dialogs). The progress window is no
// modal dialog: the window goes on working while it shows.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>

#include "native/app/native_quillmere_app.h"
#include "native/dialogs/dialog_frame.h"

namespace quillmere::native {

namespace {

using D = NativeDialogKind;

bool is_plain_escape_press(const shell::InputEvent& event) {
  return event.kind == shell::InputEventKind::Key && event.pressed && event.key == shell::Key::Escape &&
         event.modifiers == shell::Modifiers{};
}

// Whether the toolkit's active item lies in a dialog's window.
bool active_item_in_dialog() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.ActiveId == 0 || g.ActiveIdWindow == nullptr) return true;
  const ImGuiWindow* root = g.ActiveIdWindow->RootWindow;
  return root != nullptr && native_is_dialog_window_name(root->Name);
}

}  // namespace

bool NativeQuillmereApp::dialog_is_open(NativeDialogKind kind) const {
  switch (kind) {
    case D::OperationProgress: return operation_progress_summary(now()).has_value();
    case D::DeleteConfirmation: return file_operation_dialogs.delete_confirmation.has_value();
    case D::PasteConflict: return file_operation_dialogs.paste_conflict.has_value();
    case D::Properties: return dialogs.properties.summary.has_value();
    case D::FolderOptions: return system_dialogs.folder_options_dialog.has_value();
    case D::OpenWith: return system_dialogs.open_with_dialog.has_value();
    case D::Share: return system_dialogs.share_dialog.has_value();
    case D::LegacyContextMenu: return dialogs.command_popup.has_value();
    case D::MapNetworkDrive: return system_dialogs.map_network_drive_dialog.has_value();
    case D::DisconnectNetworkDrive: return system_dialogs.disconnect_network_drive_dialog.has_value();
    case D::NetworkCredential: return system_dialogs.network_credential_dialog.has_value();
    case D::NetworkError: return system_dialogs.network_error_dialog.has_value();
    case D::FileOperationError: return file_operation_dialogs.file_operation_error_dialog.has_value();
    case D::ShortcutError: return dialogs.shortcut_error_dialog.has_value();
    case D::About: return system_dialogs.about_dialog_open;
  }
  return false;
}

std::optional<NativeDialogKind> NativeQuillmereApp::top_modal_dialog() const {
  // The last drawn is the one in front.
  const auto frames = native_dialog_frames();
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
    if (native_dialog_is_modal(frame->kind) && dialog_is_open(frame->kind)) return frame->kind;
  }
  return std::nullopt;
}

void NativeQuillmereApp::take_modal_dialog_input_before_drawing(shell::InputEventList& events) {
  const std::optional<NativeDialogKind> top = top_modal_dialog();
  dialog_keyboard.begin_frame(top);
  if (!top) return;

  // A text field behind the dialog gives up the keyboard: an address being
  // typed is given up (as leaving the bar gives it up), not gone to.
  if (address_bar.address_editing) {
    sync_address_bar_to_current_path();
    address_bar.address_list_selection = 0;
    address_bar.clear_flags();
  }
  if (ImGui::GetCurrentContext() != nullptr && !active_item_in_dialog()) ImGui::ClearActiveID();

  // The compatibility menu walks its rows with the menu keys, taken with
  // the command bar's (take_command_surface_keys_before_drawing).
  if (*top == D::LegacyContextMenu) return;
  dialog_keyboard.pending = native_dialog_key_from_events(events, dialog_keyboard.text_field_focused());
  std::erase_if(events, [](const shell::InputEvent& event) {
    if (event.kind == shell::InputEventKind::Text || event.kind == shell::InputEventKind::TextComposition) return true;
    return event.kind == shell::InputEventKind::Key && !is_plain_escape_press(event);
  });
}

}  // namespace quillmere::native
