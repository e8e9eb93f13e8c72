#pragma once
// Which frame each arriving input event belongs to. ImGui 1.86 reads the key
// state once a frame, and the window reads at most one shortcut a frame, so
// a frame takes at most one key press (modifier keys aside): a second press
// and every event after it wait for the next frame, in their order. A key
// released in the frame that pressed it has its release held back to the
// next frame, so that the press is seen. A modifier pressed or released
// after the frame's key press waits too: the toolkit reads the modifiers
// once a frame, and Control+A must reach it with Control still down. So no
// key is lost or merged with another, however quickly keys come.
//
// Typing into a text field is the exception: the toolkit takes every
// character of a frame, so while a field has the keyboard a key that types
// a character (no Control, Alt or Super held) does not count as the frame's
// key press, and however many characters arrive they go in one frame. They
// still wait behind a key press that came before them, so that the order
// holds (Backspace, then "x").

#include <unordered_set>

namespace quillmere::shell {

enum class FrameInputDisposition { Deliver, HoldToNextFrame, Defer };

class FrameInputSplit {
 public:
  // A new frame: no key pressed in it yet. The events held or deferred by
  // the last frame come first in the new one (held releases delivered as
  // they are, deferred events through classify again).
  void begin_frame();

  // `key` identifies the key of a key event; `modifier` says whether it is a
  // modifier key (Control, Shift, Alt, Super), whose presses never count;
  // `types_into_field` that it types a character into the text field that
  // has the keyboard.
  FrameInputDisposition classify(bool key_down, bool key_up, int key, bool modifier, bool types_into_field = false);

 private:
  bool key_pressed_ = false;
  bool deferring_ = false;
  std::unordered_set<int> pressed_this_frame_;
};

}  // namespace quillmere::shell
