/*
 * Checks that the PNG made for the pasteboard has the EXIF turn already applied to its pixels. A
 * two-coloured JPEG is written once per orientation, converted, decoded again and compared by size
 * and by two opposite corners.
 */
#include "native/shortcuts_drag/pasteboard_image.h"

#include <gtest/gtest.h>

#include "app/preview_details/picture_fixtures.h"
#include "native/preview_details/capped_picture.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

using namespace testing;

// A photo whose EXIF orientation asks for a turn is pasted upright: the
// picture other programs receive is the one the preview shows.
TEST(PasteboardImage, APhotoIsPastedTurnedAsItsExifOrientationSays) {
  const Rgba red{220, 20, 20, 255};
  const Rgba blue{20, 20, 220, 255};
  NativeColorImage stored = solid_image(40, 20, red);
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 20; x < 40; ++x) {
      // Four bytes per pixel, rows 40 pixels wide: x = 20, y = 1 starts at byte (40 + 20) * 4 =
      // 240. Alpha keeps its value from the fill.
      std::uint8_t* p = stored.rgba.data() + (static_cast<std::size_t>(y) * 40 + x) * 4;
      p[0] = blue.r, p[1] = blue.g, p[2] = blue.b;
    }
  }
  const std::string jpeg = jpeg_bytes(stored);
  quillmere::testing::TempFolder temp;
  // The stored picture is red on the left and blue on the right. Orientation 6 turns it clockwise,
  // so the left half becomes the top and 40x20 becomes 20x40; orientation 8 turns it the other
  // way, which puts blue on top.
  const struct {
    int orientation;
    std::uint32_t width, height;
    Rgba top_left, bottom_right;
  } cases[] = {
      {1, 40, 20, red, blue},  // upright already
      {3, 40, 20, blue, red},  // upside down
      {6, 20, 40, red, blue},  // a quarter turn
      {8, 20, 40, blue, red},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const std::filesystem::path photo =
        temp.file("photo-" + std::to_string(c.orientation) + ".jpg", with_exif_orientation(jpeg, c.orientation));
    const std::optional<std::string> png = native_pasteboard_png_for_file(photo);
    ASSERT_TRUE(png);
    ASSERT_TRUE(png->starts_with("\x89PNG\r\n\x1a\n"));
    auto pasted = native_decode_capped_picture(*png, 0);
    ASSERT_TRUE(pasted) << pasted.error().display_text();
    EXPECT_EQ(pasted->width, c.width);
    EXPECT_EQ(pasted->height, c.height);
    // Samples lie slightly inside the corners and allow a tolerance, because JPEG does not keep
    // colours exactly.
    EXPECT_TRUE(near(pixel(*pasted, 2, 2), c.top_left, 30)) << describe(pixel(*pasted, 2, 2));
    EXPECT_TRUE(near(pixel(*pasted, pasted->width - 3, pasted->height - 3), c.bottom_right, 30));
  }
}

}  // namespace
}  // namespace quillmere::native
