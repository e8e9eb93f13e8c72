#pragma once
// Which frame each arriving input event belongs to. ImGui 1.86 reads the key
// state once a frame, and the window reads at most one shortcut a frame, so
// a frame takes at most one key press (modifier keys aside): a second press
// and every event after it wait for the next frame, in their order. A key
// released in the frame that pressed it has its release held back to the
// next frame, so that the press is seen. So no key is lost or merged with
// another, however quickly keys come.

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
  // modifier key (Control, Shift, Alt, Super), whose presses never count.
  FrameInputDisposition classify(bool key_down, bool key_up, int key, bool modifier);

 private:
  bool key_pressed_ = false;
  bool deferring_ = false;
  std::unordered_set<int> pressed_this_frame_;
};

}  // namespace quillmere::shell
