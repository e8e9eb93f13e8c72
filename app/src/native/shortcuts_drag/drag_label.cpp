/*
 * Places the label's box beside the pointer, sizes it for the padded text and shifts it inside the
 * clip; the text origin is then taken from that shifted box.
 */
#include "native/shortcuts_drag/drag_label.h"

#include <algorithm>

namespace quillmere::native {

namespace {

constexpr float kPointerOffset = 14;
constexpr float kPaddingX = 10;
constexpr float kPaddingY = 6;

}  // namespace

NativeRect native_drag_label_rect(ImVec2 pointer, ImVec2 text_size, const NativeRect& clip) {
  NativeRect box{pointer.x + kPointerOffset, pointer.y + kPointerOffset, 0, 0};
  box.max_x = box.min_x + text_size.x + 2 * kPaddingX;
  box.max_y = box.min_y + text_size.y + 2 * kPaddingY;
  // With clip.max_x 800, pointer x 760 and text 60 wide, the box spans 774 to 854, overlaps by 54
  // and moves to 720 to 800.
  const float right_overlap = std::max(box.max_x - clip.max_x, 0.0f);
  const float bottom_overlap = std::max(box.max_y - clip.max_y, 0.0f);
  box.min_x -= right_overlap;
  box.max_x -= right_overlap;
  box.min_y -= bottom_overlap;
  box.max_y -= bottom_overlap;
  return box;
}

ImVec2 native_drag_label_text_origin(const NativeRect& box) {
  return ImVec2(box.min_x + kPaddingX, box.min_y + kPaddingY);
}

}  // namespace quillmere::native
