#pragma once
// The keyboard in the window's dialogs. The toolkit's keyboard navigation is
// off, so the dialog on top keeps its focused control itself, as the command
// bar and the menus keep theirs (command_bar/menu_keyboard.h):
//
//   1. Before anything is drawn the window names the dialog on top and hands
//      over the frame's dialog key (native_dialog_key_from_events), which it
//      takes out of the frame's events.
//   2. Each dialog's drawing opens a NativeDialogKeyboardScope right after
//      native_begin_dialog_window; only the scope of the dialog on top acts.
//   3. Every focusable control of a body (buttons, check boxes, radio
//      buttons, tabs, text fields) calls native_dialog_control right after
//      its toolkit item was added: it learns whether it has the focus and
//      whether the keyboard pressed it, and the focused one is ringed. A
//      text field first asks native_dialog_text_field_focus, before it is
//      added, whether it is to take the keyboard in this frame.
//
// Tab and Shift+Tab move the focus to the next or previous enabled control
// in drawing order, wrapping around; Space presses the focused control and
// Enter the focused button. In a focused text field Space is typed; there
// and on any other control that is no button Enter presses the dialog's
// default button (its first answer button, when enabled), unless that is one
// of the choices among equals that only a press on it picks. A dialog
// opens with the focus in its first text field, else on its first answer
// button when that is enabled, else on its first enabled control. A press of
// the pointer on a control moves the focus there.
//
// Later users (the accessibility bridge, the menu bar) read the focused
// control from the state and press controls through the same scope.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "native/dialogs/dialog_frame.h"
#include "shell/window_input.h"

namespace quillmere::native {

enum class NativeDialogKey : std::uint8_t { Next, Previous, Space, Enter };

enum class NativeDialogControlRole : std::uint8_t {
  Button,        // a button of the body (Clear, Check for updates)
  AnswerButton,  // a button that answers the dialog: the bottom row's, OK
  ChoiceButton,  // an answer among equals that Enter on another control never picks: the paste conflict's choices
  CheckBox,
  RadioButton,
  Tab,
  TextField,
};

// How a text field takes the keyboard: not at all; with its text selected
// (the focus came to it by Tab or with the dialog); or with its caret where
// it was (the focus comes back to it: from a dialog over it, or after a click
// on the dialog's empty space).
enum class NativeDialogTextFieldFocus : std::uint8_t { None, SelectAll, KeepCaret };

// One control the focus can stop at, as drawn.
struct NativeDialogFocusStop {
  ImGuiID id = 0;
  NativeDialogControlRole role = NativeDialogControlRole::Button;
  bool enabled = true;
  bool operator==(const NativeDialogFocusStop&) const = default;
};

// The control a dialog opens with (see the top of this file); none when no
// control is enabled.
std::optional<ImGuiID> native_dialog_initial_focus(std::span<const NativeDialogFocusStop> stops);

// The dialog's default button: its first answer or choice button, when
// enabled.
std::optional<ImGuiID> native_dialog_default_button(std::span<const NativeDialogFocusStop> stops);

// What Enter presses: the focused button, else (a text field, a check box,
// a radio button, a tab, or nothing focused) the default button, as on
// Windows; nothing when the default is a choice (Replace is never picked by
// Enter on "Do this for all").
std::optional<ImGuiID> native_dialog_enter_target(std::span<const NativeDialogFocusStop> stops,
                                                  std::optional<ImGuiID> focused);

// Where Tab (forward) or Shift+Tab moves the focus from `focused`: the next
// enabled stop, wrapping around; from a control no longer drawn, the initial
// focus.
std::optional<ImGuiID> native_dialog_focus_after(std::span<const NativeDialogFocusStop> stops,
                                                 std::optional<ImGuiID> focused, bool forward);

// The dialog key of the frame's events, taken out of them: Tab, Shift+Tab,
// Space and Enter (the keypad's too) without Control, Alt or Super. Space
// is left to a focused text field, with the text it typed; the text a taken
// Space typed goes with it.
std::optional<NativeDialogKey> native_dialog_key_from_events(shell::InputEventList& events, bool text_field_focused);

// The focus of the dialog on top, kept from frame to frame.
struct NativeDialogKeyboardState {
  std::optional<NativeDialogKind> dialog;    // the dialog on top: the keys are its
  std::optional<ImGuiID> focused;            // its focused control
  std::vector<NativeDialogFocusStop> stops;  // its controls as drawn in the last frame
  std::optional<NativeDialogKey> pending;    // the key taken before this frame was drawn
  bool opening = false;                      // the dialog has not been drawn yet: its initial focus is still to come
  // The focus came by the keyboard (or with the dialog) and no control has
  // taken it yet: a text field it came to selects its text, as Windows does.
  bool focus_entered = false;
  // The dialog's focus changed in a way no input will draw (it opened and
  // took its initial focus): the window draws another frame.
  bool redraw = false;
  // The dialogs under the one on top, with the focus they had, bottom first.
  struct Covered {
    NativeDialogKind dialog;
    std::optional<ImGuiID> focused;
    std::vector<NativeDialogFocusStop> stops;
  };
  std::vector<Covered> covered;

  // At the start of a frame, before any key is taken: the dialog on top now,
  // or none. Another dialog on top starts afresh; one that comes back on top
  // (the one over it closed) has its focus back, a text field its caret.
  void begin_frame(std::optional<NativeDialogKind> top);
  // Whether the focused control is a text field.
  bool text_field_focused() const;
};

// Opened in a dialog's window around the drawing of its body.
class NativeDialogKeyboardScope {
 public:
  NativeDialogKeyboardScope(NativeDialogKeyboardState& state, NativeDialogKind kind);
  ~NativeDialogKeyboardScope();
  NativeDialogKeyboardScope(const NativeDialogKeyboardScope&) = delete;
  NativeDialogKeyboardScope& operator=(const NativeDialogKeyboardScope&) = delete;

  struct Control {
    bool focused = false;
    bool pressed = false;  // by the keyboard, in this frame; never for a disabled control
  };
  Control add_control(ImGuiID id, NativeDialogControlRole role, bool enabled);
  NativeDialogTextFieldFocus text_field_focus(ImGuiID id) const;

 private:
  NativeDialogKeyboardState& state_;
  NativeDialogKeyboardScope* outer_;
  bool active_ = false;  // the dialog on top
  bool moved_ = false;   // the keyboard moved the focus in this frame
  std::optional<ImGuiID> pressed_;
  std::vector<NativeDialogFocusStop> drawing_;
};

// Called by a control right after its toolkit item was added. Outside the
// scope of the dialog on top nothing has the focus and nothing is pressed.
NativeDialogKeyboardScope::Control native_dialog_control(ImGuiID id, NativeDialogControlRole role, bool enabled);

// Called by a text field before it is added: whether it takes the keyboard
// in this frame (it has the focus and the toolkit's keyboard is elsewhere),
// and how. Activate it with native_activate_dialog_text_field.
NativeDialogTextFieldFocus native_dialog_text_field_focus(ImGuiID id);
void native_activate_dialog_text_field(ImGuiID id, NativeDialogTextFieldFocus focus);

}  // namespace quillmere::native
