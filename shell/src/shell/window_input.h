#pragma once
// The window's input events in the program's own terms, one list per frame.
// The application reads the list; a keyboard shortcut erases the events it
// used so that the widgets drawn after it do not see them again.

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::shell {

enum class Key : std::uint16_t {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Up, Down, Left, Right, Home, End, PageUp, PageDown,
  Insert, Delete, Backspace, Enter, Escape, Tab, Space,
  Minus, Equals, Plus, Asterisk, Comma, Period, Slash, Backslash, Semicolon, Apostrophe,
  LeftBracket, RightBracket, Grave, Menu,
  Control, Shift, Alt, Super,
};

struct Modifiers {
  bool control = false;
  bool shift = false;
  bool alt = false;    // "Option"
  bool super = false;  // "Mac Command"
  bool operator==(const Modifiers&) const = default;
};

enum class InputEventKind : std::uint8_t {
  Key,              // key, pressed, repeat, modifiers
  Text,             // committed text (typed characters or input-method result)
  TextComposition,  // the input method's pre-edit text; empty when it ends
  PointerMoved,     // x, y
  PointerButton,    // button, pressed, x, y, modifiers
  Wheel,            // wheel_x, wheel_y, modifiers
  FileDropped,      // text = path, x, y = pointer position at the drop
  OutsideDragMoved, // files dragged by another program are over x, y
  OutsideDragLeft,  // they left the window, or were dropped
  FocusChanged,     // pressed = focused
};

struct InputEvent {
  InputEventKind kind = InputEventKind::Key;
  Key key = Key::Unknown;
  bool pressed = false;
  bool repeat = false;
  Modifiers modifiers;
  std::string text;
  float x = 0;  // points, from the inner area's top left
  float y = 0;
  int button = 0;  // 0 primary, 1 secondary, 2 middle
  float wheel_x = 0;
  float wheel_y = 0;
};

using InputEventList = std::vector<InputEvent>;

}  // namespace quillmere::shell
