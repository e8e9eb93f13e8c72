#pragma once
// The choice controls of the dialog bodies: check boxes, radio buttons and
// tab buttons that describe themselves to the accessibility bridge and take
// its clicks like a pointer click, and are stops of the dialog's keyboard
// focus (dialog_keyboard.h).

#include <imgui.h>

#include <string>

namespace quillmere::native {

// A check box bound to `value`; true when it changed this frame.
bool native_dialog_checkbox(const std::string& label, bool& value, bool enabled = true);

// A radio button showing `label` (the id suffix keeps rows without text
// apart); true when clicked while enabled. `accessible_label` names it for
// the bridge when the button itself shows no text.
bool native_dialog_radio_button(const std::string& label, bool selected, bool enabled = true,
                                const std::string& accessible_label = {});

// A tab of a tab row, drawn as a selectable button; true when clicked.
bool native_dialog_tab_button(const std::string& label, bool selected);

// A plain button of a body (not the bottom row); true when clicked.
// `answers`: the button answers the dialog (About's OK), so it is the
// default button and takes the focus when the dialog opens.
bool native_dialog_body_button(const std::string& label, bool enabled, ImVec2 size = ImVec2(0, 0),
                               bool answers = false);

}  // namespace quillmere::native
