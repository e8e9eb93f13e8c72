#pragma once
// Dragging the window's items out to other programs (the desktop's drag
// and drop): what the window asks of its pasteboard, what it reads back,
// and the picture that follows the pointer meanwhile, a stack of the
// items' 32-point icons with their count.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "native/preview_details/color_image.h"

namespace quillmere::native {

// What is under the pointer while the window's items are dragged outside
// it (the status bar's drag-state segment reads it).
enum class NativeDragOutState : std::uint8_t {
  Idle,             // no drag outside the window
  OverOtherApp,     // a program that takes drops
  OverPlainWindow,  // a window (or the desktop's background) that takes none
};

enum class NativeDragOutEndKind : std::uint8_t {
  Dropped,                  // the other program took the drop
  Cancelled,                // Escape, or let go over a program that refused
  ReleasedOverPlainWindow,  // let go over a window that takes no drops
  Returned,                 // back over the window, the button still down
  Failed,                   // the drag could not take the pointer
};

struct NativeDragOutEnd {
  NativeDragOutEndKind kind = NativeDragOutEndKind::Cancelled;
  // Dropped: the program reported the drop finished and taken.
  bool finished = false;
  bool accepted = false;
};

// The picture that follows the pointer; the pointer sits at (hot_x, hot_y).
struct NativeDragOutPicture {
  NativeColorImage image;
  int hot_x = 0;
  int hot_y = 0;
  std::string badge;  // the item count, drawn in the top right corner; empty for one item
};

struct NativeDragOutRequest {
  std::vector<std::filesystem::path> paths;
  unsigned long origin_window = 0;  // the window's own, in the window system's terms
  NativeDragOutPicture picture;
  // Called, maybe on another thread, when the state changes and when the drag ends.
  std::function<void()> changed;
};

// At most this many icons are stacked; the count says how many items there are.
inline constexpr std::size_t native_drag_out_stacked_icons = 3;

// The icons (each at most 32 points square, `scale` pixels a point) in a
// diagonal stack 6 points apart, the first at the bottom; the pointer
// 36 points right of and below the first icon's top left, as for a drag
// that starts over the icons; room above and to the right for the count.
NativeDragOutPicture native_drag_out_picture(const std::vector<NativeColorImage>& icons, std::size_t item_count,
                                             float scale);

}  // namespace quillmere::native
