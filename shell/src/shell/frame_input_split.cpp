#include "shell/frame_input_split.h"

namespace quillmere::shell {

void FrameInputSplit::begin_frame() {
  key_pressed_ = false;
  deferring_ = false;
  pressed_this_frame_.clear();
}

FrameInputDisposition FrameInputSplit::classify(bool key_down, bool key_up, int key, bool modifier) {
  // Once one event waits, all after it wait too, so that the order holds.
  if (deferring_) return FrameInputDisposition::Defer;
  const bool counts = key_down && !modifier;
  if (counts && key_pressed_) {
    deferring_ = true;
    return FrameInputDisposition::Defer;
  }
  if (counts) key_pressed_ = true;
  // A modifier's release is not held: every key event carries the modifiers
  // of its own moment, and holding it would put it after later presses.
  if (counts) pressed_this_frame_.insert(key);
  if (key_up && pressed_this_frame_.contains(key)) return FrameInputDisposition::HoldToNextFrame;
  return FrameInputDisposition::Deliver;
}

}  // namespace quillmere::shell
