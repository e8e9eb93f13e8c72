#include "shell/frame_input_split.h"

namespace quillmere::shell {

void FrameInputSplit::begin_frame() {
  key_pressed_ = false;
  deferring_ = false;
  pressed_this_frame_.clear();
}

FrameInputDisposition FrameInputSplit::classify(bool key_down, bool key_up, int key, bool modifier,
                                                bool types_into_field) {
  // Once one event waits, all after it wait too, so that the order holds.
  if (deferring_) return FrameInputDisposition::Defer;
  // After the frame's key press, another press (a typed character too) and
  // any change of the modifiers wait for the next frame.
  const bool after_press = key_pressed_ && (key_down || (key_up && modifier));
  if (after_press) {
    deferring_ = true;
    return FrameInputDisposition::Defer;
  }
  if (types_into_field) return FrameInputDisposition::Deliver;
  const bool counts = key_down && !modifier;
  if (counts) key_pressed_ = true;
  if (counts) pressed_this_frame_.insert(key);
  if (key_up && pressed_this_frame_.contains(key)) return FrameInputDisposition::HoldToNextFrame;
  return FrameInputDisposition::Deliver;
}

}  // namespace quillmere::shell
