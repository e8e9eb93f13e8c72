// The keys of the inline rename editor: while it is open it keeps them
// (Escape cancels, Enter commits); the file-operation dialogs' own keys are
// those of the dialog frame (dialog_openers.cpp).

#include "native/app/native_quillmere_app.h"

namespace quillmere::native {

namespace {

bool take_plain_press(shell::InputEventList& events, shell::Key key) {
  bool found = false;
  std::erase_if(events, [&](const shell::InputEvent& event) {
    if (event.kind != shell::InputEventKind::Key || !event.pressed || event.key != key) return false;
    if (event.modifiers.control || event.modifiers.super) return false;
    found = true;
    return true;
  });
  return found;
}

}  // namespace

bool NativeQuillmereApp::take_file_operation_dialog_keys(shell::InputEventList& events) {
  if (!inline_rename.rename) return false;
  if (take_plain_press(events, shell::Key::Escape)) {
    cancel_active_rename();
  } else {
    handle_inline_rename_editor_response(events, false);
  }
  return true;
}

}  // namespace quillmere::native
