#include "shell/window_placement.h"

#include <algorithm>

namespace quillmere::shell {

std::optional<WindowPlacement> place_window_in_display(int width, int height,
                                                       std::optional<std::pair<int, int>> minimum,
                                                       std::optional<DisplayArea> usable,
                                                       std::optional<std::pair<int, int>> wanted) {
  if (!usable || usable->width <= 0 || usable->height <= 0) return std::nullopt;
  const int min_width = minimum ? std::max(minimum->first, 1) : 1;
  const int min_height = minimum ? std::max(minimum->second, 1) : 1;
  // The minimum holds even on a display smaller than it.
  const int w = std::max(std::min(width, usable->width), min_width);
  const int h = std::max(std::min(height, usable->height), min_height);
  if (wanted) {
    // Past the right or bottom edge it moves back in; a window larger than
    // the area keeps its top left in it.
    const int x = std::max(std::min(wanted->first, usable->x + usable->width - w), usable->x);
    const int y = std::max(std::min(wanted->second, usable->y + usable->height - h), usable->y);
    return WindowPlacement{x, y, w, h};
  }
  const int x = usable->x + std::max((usable->width - w) / 2, 0);
  const int y = usable->y + std::max((usable->height - h) / 2, 0);
  return WindowPlacement{x, y, w, h};
}

}  // namespace quillmere::shell
