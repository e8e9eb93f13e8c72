/*
 * Decodes the built-in command bar icons from their PNG data and checks that the mask they give
 * has the right size, plain white colour and a sensible amount of ink.
 */
#include "native/command_bar/command_bar_icons.h"

#include <gtest/gtest.h>

#include "native/icon_textures/icon_texture_caches.h"

namespace quillmere::native {
namespace {

using A = NativeCommandBarIconAssetId;

// An icon added to the enum is checked here only once it is listed.
constexpr A kAll[] = {A::New, A::Cut, A::Copy, A::Paste, A::Rename, A::Share, A::Delete, A::View, A::Filter, A::More};

TEST(CommandBarIcons, EveryBuiltInIconIsAWhite24PixelMask) {
  for (A asset : kAll) {
    SCOPED_TRACE(native_command_bar_icon_asset_name(asset));
    const auto image = native_icon_mask_image(native_command_bar_icon_png(asset), true, std::nullopt);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 24u);
    EXPECT_EQ(image->height, 24u);
    ASSERT_EQ(image->rgba.size(), 24u * 24u * 4u);
    std::size_t covered = 0;
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
      // The bitwise AND of three bytes is 255 only if each of them is, so one check covers red,
      // green and blue.
      EXPECT_EQ(image->rgba[i] & image->rgba[i + 1] & image->rgba[i + 2], 255);
      if (image->rgba[i + 3] > 128) ++covered;
    }
    // Some strokes, and far from a filled square.
    EXPECT_GT(covered, 10u);
    EXPECT_LT(covered, 24u * 24u / 2);
  }
}

}  // namespace
}  // namespace quillmere::native
