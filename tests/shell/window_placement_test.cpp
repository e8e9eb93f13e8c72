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

// A window made by another opens at the position asked for (down and right
// of its maker), and moves back onto the display where that would leave it.
TEST(WindowPlacement, AWantedPositionIsKeptInsideTheUsableArea) {
  const DisplayArea screen{0, 0, 1920, 1200};
  struct Case {
    std::pair<int, int> wanted;
    int width, height;
    std::pair<int, int> placed;
  };
  const Case cases[] = {
      {{352, 232}, 1280, 800, {352, 232}},
      {{900, 600}, 1280, 800, {640, 400}},    // past the right and bottom edges
      {{-50, -10}, 1280, 800, {0, 0}},        // above and left of the display
      {{32, 32}, 4000, 3000, {0, 0}},         // cut to the area, it fills it
  };
  for (const Case& c : cases) {
    const auto placed = place_window_in_display(c.width, c.height, std::pair(460, 700), screen, c.wanted);
    ASSERT_TRUE(placed);
    EXPECT_EQ(std::pair(placed->x, placed->y), c.placed) << c.wanted.first << "," << c.wanted.second;
  }
}

}  // namespace
}  // namespace quillmere::shell
