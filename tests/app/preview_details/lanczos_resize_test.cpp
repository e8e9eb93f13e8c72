/*
 * Compares the Lanczos resizer with ImageMagick's filter of that name on a synthetic picture, and
 * checks the arithmetic that fits a size into a square box. The resize test sends one pattern both
 * through the external converter and through our code, then bounds the worst and the mean channel
 * difference. The box test needs no pictures and runs the fitting and scaling functions over the
 * same inputs.
 */
#include "native/preview_details/lanczos_resize.h"

#include <gtest/gtest.h>

#include "native/preview_details/capped_picture.h"
#include "picture_fixtures.h"

namespace quillmere::native {
namespace {

using namespace testing;

// Sharp edges, a gradient and fine stripes: what filters get wrong.
NativeColorImage test_pattern(std::uint32_t width, std::uint32_t height) {
  // Only the three colour channels are overwritten below; alpha stays as solid_image leaves it.
  NativeColorImage image = solid_image(width, height, {0, 0, 0});
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = image.rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      // Ramps from 0 to 255 across the row. The divisor means that width has to be at least 2.
      p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
      p[1] = (x / 3 + y / 5) % 2 ? 230 : 20;
      p[2] = (x > width / 3 && x < width / 2 && y > height / 4) ? 255 : static_cast<std::uint8_t>(y * 3);
    }
  }
  return image;
}

TEST(LanczosResize, MatchesImageMagicksLanczosFilter) {
  const NativeColorImage source = test_pattern(97, 61);
  struct Case {
    std::uint32_t width, height;
  };
  // Covers shrinking both axes, shrinking one while the other stays, enlarging both, and shrinking
  // the width while the height grows.
  for (const Case c : {Case{40, 25}, Case{13, 61}, Case{97, 20}, Case{150, 90}, Case{31, 77}}) {
    // The trailing ! makes ImageMagick use exactly this size instead of keeping the aspect ratio.
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height) + "!";
    const std::string expected_png =
        converted_with_imagemagick(source, "png", {"-filter", "Lanczos", "-resize", size, "-depth", "8"});
    ASSERT_FALSE(expected_png.empty()) << "convert failed for " << size;
    auto expected = native_decode_capped_picture(expected_png, 0);
    ASSERT_TRUE(expected);
    // The loop below reads both images with one index, so their sizes must agree first.
    ASSERT_EQ(expected->width, c.width);
    ASSERT_EQ(expected->height, c.height);

    const NativeColorImage ours = native_lanczos3_resize(source, c.width, c.height);
    int worst = 0;
    double total = 0;
    for (std::size_t i = 0; i < ours.pixel_count(); ++i) {
      // Colour only; alpha is not compared.
      for (int k = 0; k < 3; ++k) {
        const int difference = std::abs(ours.rgba[i * 4 + k] - expected->rgba[i * 4 + k]);
        worst = std::max(worst, difference);
        total += difference;
      }
    }
    // ImageMagick rounds through 16-bit values between its passes.
    EXPECT_LE(worst, 1) << size;
    EXPECT_LT(total / (ours.pixel_count() * 3), 0.6) << size;
  }
}

TEST(LanczosResize, FitsWithinTheBox) {
  struct Case {
    std::uint32_t width, height, box, fit_width, fit_height, scaled_width, scaled_height;
  };
  // Fitting does not enlarge: 100 x 50 in a 256 box stays as it is, while scaling makes it 256 x
  // 128. A side does not drop below 1, so 10000 x 1 gives 256 x 1 although 256 / 10000 rounds to
  // 0, and 0 x 0 is handled like 1 x 1.
  const Case cases[] = {
      {4000, 3000, 256, 256, 192, 256, 192}, {3000, 4000, 256, 192, 256, 192, 256}, {100, 50, 256, 100, 50, 256, 128},
      {10000, 1, 256, 256, 1, 256, 1},       {256, 256, 256, 256, 256, 256, 256},   {0, 0, 64, 1, 1, 64, 64},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_fit_within_box(c.width, c.height, c.box), std::pair(c.fit_width, c.fit_height))
        << c.width << "x" << c.height;
    EXPECT_EQ(native_scale_to_box(c.width, c.height, c.box), std::pair(c.scaled_width, c.scaled_height))
        << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace quillmere::native
