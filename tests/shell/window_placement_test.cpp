#include "shell/window_placement.h"

#include <gtest/gtest.h>

namespace quillmere::shell {
namespace {

TEST(WindowPlacement, SizeCutToTheUsableAreaAndCentredKeepingTheMinimum) {
  const DisplayArea screen{0, 0, 1920, 1200};
  struct Case {
    int width, height;
    std::optional<std::pair<int, int>> minimum;
    std::optional<DisplayArea> usable;
    std::optional<WindowPlacement> placed;
  };
  const Case cases[] = {
      // Larger than the display: the whole usable area, on screen.
      {4000, 3000, std::pair(460, 700), screen, WindowPlacement{0, 0, 1920, 1200}},
      {1280, 800, std::pair(460, 700), screen, WindowPlacement{320, 200, 1280, 800}},
      // A panel at the top leaves the area below it.
      {1680, 1000, std::nullopt, DisplayArea{0, 40, 1920, 1160}, WindowPlacement{120, 120, 1680, 1000}},
      // A display smaller than the minimum: the minimum holds, from the area's corner.
      {1680, 1000, std::pair(460, 700), DisplayArea{0, 0, 400, 600}, WindowPlacement{0, 0, 460, 700}},
      // A second display to the right.
      {7680, 4320, std::nullopt, DisplayArea{1920, 0, 2560, 1440}, WindowPlacement{1920, 0, 2560, 1440}},
      {1280, 800, std::nullopt, std::nullopt, std::nullopt},
      {1280, 800, std::nullopt, DisplayArea{0, 0, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto placed = place_window_in_display(c.width, c.height, c.minimum, c.usable);
    ASSERT_EQ(placed.has_value(), c.placed.has_value()) << c.width << "x" << c.height;
    if (!placed) continue;
    EXPECT_EQ(placed->x, c.placed->x);
    EXPECT_EQ(placed->y, c.placed->y);
    EXPECT_EQ(placed->width, c.placed->width);
    EXPECT_EQ(placed->height, c.placed->height);
  }
}

}  // namespace
}  // namespace quillmere::shell
