#include "shell/window_placement.h"

#include <algorithm>

namespace quillmere::shell {

std::optional<WindowPlacement> place_window_in_display(int width, int height,
                                                       std::optional<std::pair<int, int>> minimum,
                                                       std::optional<DisplayArea> usable) {
  if (!usable || usable->width <= 0 || usable->height <= 0) return std::nullopt;
  const int min_width = minimum ? std::max(minimum->first, 1) : 1;
  const int min_height = minimum ? std::max(minimum->second, 1) : 1;
  // The minimum holds even on a display smaller than it.
  const int w = std::max(std::min(width, usable->width), min_width);
  const int h = std::max(std::min(height, usable->height), min_height);
  const int x = usable->x + std::max((usable->width - w) / 2, 0);
  const int y = usable->y + std::max((usable->height - h) / 2, 0);
  return WindowPlacement{x, y, w, h};
}

}  // namespace quillmere::shell
