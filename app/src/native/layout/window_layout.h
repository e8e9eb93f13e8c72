#pragma once
// The main layout's sizes: the extent type of every resizable pane and the
// status bar's height.

namespace quillmere::native {

// Start size, minimum and maximum of a resizable pane, in points.
struct NativePaneExtent {
  float start = 0;
  float minimum = 0;
  float maximum = 0;
};

struct NativeWindowLayout {
  // The status bar's height, minimum and maximum.
  NativePaneExtent layout_metrics{34, 28, 180};
};

}  // namespace quillmere::native
