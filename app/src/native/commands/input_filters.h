#pragma once
// What the keyboard handler reads from a frame's input events, and what it
// removes from them after taking a command or a text, so that text fields and
// scroll areas drawn later in the same frame do not act on the same input.
//
// They work on the window shell's input-event list of the frame.
#include <optional>
#include <string>

#include "native/commands/command.h"
#include "shell/window_input.h"

namespace quillmere::native {

using NativeInputEventKind = shell::InputEventKind;
using NativeInputKey = shell::Key;
using NativeInputModifiers = shell::Modifiers;
using NativeInputEvent = shell::InputEvent;
using NativeInputEventList = shell::InputEventList;

// The shell's mouse buttons: 0 primary, 1 secondary, 2 middle, 3 the fourth
// (back), 4 the fifth (forward).
inline constexpr int native_back_mouse_button = 3;
inline constexpr int native_forward_mouse_button = 4;

// Key tests.

// A key and the modifiers a shortcut names. "Command" is the platform's
// command modifier, the Control key here; "Mac Command" is the Super key.
struct NativeKeyTest {
  NativeInputKey key = NativeInputKey::Unknown;
  bool control = false;
  bool shift = false;
  bool option = false;
  bool command = false;
  bool mac_command = false;
  // Shift may be held or not: a character some layouts type only with it
  // (Control with +).
  bool any_shift = false;
};

// Whether held modifiers match a test exactly: Option (Alt) and Super (Mac
// Command) held exactly when named; Shift held when named, and not held
// unless named or allowed; Control held exactly when Control or Command is
// named (with Mac Command, exactly when Control is).
bool native_key_test_modifiers_match(const NativeKeyTest& test, const NativeInputModifiers& modifiers);

// Removes every press of the test's key whose modifiers match (a key held
// down acts once: its repeats are left alone); true when there was one.
bool native_take_key_test(NativeInputEventList& events, const NativeKeyTest& test);

// Readers.

// Control+Shift with a digit 1 to 8 (key press), or a one-byte text typed with
// Control+Shift that is such a digit or the US-layout character Shift gives on it.
std::optional<NativeQuillmereCommand> native_view_command_from_input_event(const NativeInputModifiers& modifiers,
                                                                           const NativeInputEvent& event);

// The first wheel event with Control (not Option, not Shift) and a non-zero
// vertical delta: IncreaseFileViewSize above zero, else DecreaseFileViewSize.
std::optional<NativeQuillmereCommand> native_ctrl_mouse_wheel_view_command_from_input_events(
    const NativeInputEventList& events);

// Back for a press of the fourth mouse button, Forward for the fifth.
std::optional<NativeQuillmereCommand> native_mouse_back_forward_command_from_input_events(
    const NativeInputEventList& events);

// With no modifier or Shift alone: the first text event holding a letter or
// digit of any script and no control character.
std::optional<std::string> native_navigation_tree_typeahead_text_from_input_events(
    const NativeInputModifiers& modifiers, const NativeInputEventList& events);

// With no modifier at all: a text event that is exactly "*" expands all subfolders.
std::optional<NativeQuillmereCommand> native_navigation_tree_asterisk_command_from_input_events(
    const NativeInputModifiers& modifiers, const NativeInputEventList& events);

// Filters: each removes, in place and keeping the order of the rest, every
// event that matches.

// After Back or Forward from a mouse button: every press and release of the
// fourth and fifth buttons.
void native_remove_back_forward_mouse_button_events(NativeInputEventList& events);

// After a view command: every key or text event that gives a view command.
void native_remove_view_command_events(const NativeInputModifiers& modifiers, NativeInputEventList& events);

// After a wheel zoom: every wheel event with exactly Control and a non-zero vertical delta.
void native_remove_ctrl_mouse_wheel_events(NativeInputEventList& events);

// After a type-ahead text: every text event equal to it.
void native_remove_typeahead_text_events(NativeInputEventList& events, const std::string& taken_text);

// After the asterisk command: every text event that is exactly "*".
void native_remove_asterisk_text_events(NativeInputEventList& events);

}  // namespace quillmere::native
