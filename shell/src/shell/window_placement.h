#pragma once
// Where a new window goes: its size cut to the display's usable area (never
// below the window's minimum), centred in that area or at the position asked
// for, moved as far as it takes to lie wholly inside the area.

#include <optional>
#include <utility>

namespace quillmere::shell {

struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct DisplayArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Without a usable area (none, or empty) the size stays and the position is
// none: the window system places it.
std::optional<WindowPlacement> place_window_in_display(int width, int height,
                                                       std::optional<std::pair<int, int>> minimum,
                                                       std::optional<DisplayArea> usable,
                                                       std::optional<std::pair<int, int>> wanted = std::nullopt);

}  // namespace quillmere::shell
