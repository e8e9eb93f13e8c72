#pragma once
// The main layout's sizes and the state it keeps between frames: the extent
// type of every resizable pane, the status bar's height, the side panes'
// dragged widths and the files dropped from outside that wait for the panes.

#include <filesystem>
#include <optional>
#include <vector>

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
  // The widths the user dragged the side panes to; none until then (the
  // pane opens at the start size the window's width gives). Kept between
  // runs; clamped to the frame's limits wherever used.
  std::optional<float> navigation_pane_size;
  std::optional<float> right_pane_size;
  bool expanded_text_preview = false;
};

}  // namespace quillmere::native
