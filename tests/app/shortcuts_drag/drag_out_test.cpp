#include "native/shortcuts_drag/drag_out.h"

#include <gtest/gtest.h>

#include <array>

namespace quillmere::native {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

NativeColorImage solid(std::uint32_t size, Rgba colour) {
  NativeColorImage image{.width = size, .height = size, .rgba = {}};
  for (std::size_t i = 0; i < image.pixel_count(); ++i)
    image.rgba.insert(image.rgba.end(), colour.begin(), colour.end());
  return image;
}

Rgba at(const NativeColorImage& image, int x, int y) {
  const std::uint8_t* pixel = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

constexpr Rgba red{255, 0, 0, 255};
constexpr Rgba green{0, 255, 0, 255};
constexpr Rgba blue{0, 0, 255, 255};
constexpr Rgba clear{0, 0, 0, 0};

TEST(DragOutPicture, IconsStackSixPointsApartWithTheCountAboveAndThePointerOverThem) {
  // Five items: three icons stacked, 10 points of room for the count.
  const NativeDragOutPicture five =
      native_drag_out_picture({solid(32, red), solid(32, green), solid(32, blue), solid(32, red)}, 5, 1);
  EXPECT_EQ(five.image.width, 54u);
  EXPECT_EQ(five.image.height, 54u);
  EXPECT_EQ(five.hot_x, 36);
  EXPECT_EQ(five.hot_y, 46);
  EXPECT_EQ(five.badge, "5");
  EXPECT_EQ(at(five.image, 2, 12), red);     // the first icon alone
  EXPECT_EQ(at(five.image, 8, 18), green);   // the second over the first
  EXPECT_EQ(at(five.image, 40, 50), blue);   // the third on top
  EXPECT_EQ(at(five.image, 50, 12), clear);  // right of the stack
  EXPECT_EQ(at(five.image, 2, 52), clear);   // below the first icon's cell
  EXPECT_EQ(at(five.image, 20, 4), clear);   // the count's room

  // One item at twice the pixels: no count, a smaller icon in the middle of its cell.
  const NativeDragOutPicture one = native_drag_out_picture({solid(32, blue)}, 1, 2);
  EXPECT_EQ(one.image.width, 64u);
  EXPECT_EQ(one.image.height, 64u);
  EXPECT_EQ(one.hot_x, 72);
  EXPECT_EQ(one.hot_y, 72);
  EXPECT_TRUE(one.badge.empty());
  EXPECT_EQ(at(one.image, 15, 15), clear);
  EXPECT_EQ(at(one.image, 16, 16), blue);
  EXPECT_EQ(at(one.image, 47, 47), blue);
  EXPECT_EQ(at(one.image, 48, 48), clear);
}

TEST(DragOutPicture, AHalfClearIconBlendsOverTheOneBelow) {
  const NativeDragOutPicture two = native_drag_out_picture({solid(32, red), solid(32, Rgba{0, 0, 255, 128})}, 2, 1);
  // Over the red icon: half blue on red, opaque.
  EXPECT_EQ(at(two.image, 20, 30), (Rgba{127, 0, 128, 255}));
  // Past the red icon: the half-clear blue as it is.
  EXPECT_EQ(at(two.image, 36, 46), (Rgba{0, 0, 255, 128}));
}

}  // namespace
}  // namespace quillmere::native
