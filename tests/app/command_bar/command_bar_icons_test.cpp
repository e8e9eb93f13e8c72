#include "native/command_bar/command_bar_icons.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using A = NativeCommandBarIconAssetId;

constexpr A kAll[] = {A::New, A::Cut, A::Copy, A::Paste, A::Rename, A::Share, A::Delete, A::View, A::Filter, A::More};

TEST(CommandBarIcons, EveryBuiltInIconIsAWhite24PixelMask) {
  for (A asset : kAll) {
    SCOPED_TRACE(native_command_bar_icon_asset_name(asset));
    const auto image = native_decode_white_icon_mask(native_command_bar_icon_png(asset));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 24u);
    EXPECT_EQ(image->height, 24u);
    ASSERT_EQ(image->rgba.size(), 24u * 24u * 4u);
    std::size_t covered = 0;
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
      EXPECT_EQ(image->rgba[i] & image->rgba[i + 1] & image->rgba[i + 2], 255);
      if (image->rgba[i + 3] > 128) ++covered;
    }
    // Some strokes, and far from a filled square.
    EXPECT_GT(covered, 10u);
    EXPECT_LT(covered, 24u * 24u / 2);
  }
}

// An uploader that counts and names what it was given.
struct Uploads {
  std::vector<std::string> names;
  NativeIconTextureUploader uploader() {
    return [this](const std::string& name, const NativeCommandBarIconImage& image) {
      names.push_back(name);
      auto keeper = std::make_shared<int>(static_cast<int>(names.size()));
      return std::optional(NativeUploadedIconTexture{
          {reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(names.size())), image.width, image.height},
          keeper});
    };
  }
};

TEST(CommandBarIcons, TheCacheUploadsEachIconOnceAndRetriesAFailedDecode) {
  Uploads uploads;
  NativeCommandBarIconTextureCache cache;
  cache.upload = uploads.uploader();
  const auto first = cache.texture_for_asset(A::Cut);
  const auto again = cache.texture_for_asset(A::Cut);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(first->id, again->id);
  EXPECT_EQ(uploads.names, std::vector<std::string>{"command-bar-icon:Cut"});

  const unsigned char broken[] = {0x89, 'P', 'N', 'G', 0, 1, 2};
  EXPECT_FALSE(cache.texture_for_asset(A::More, broken));
  EXPECT_FALSE(cache.textures.contains(A::More));
  EXPECT_TRUE(cache.texture_for_asset(A::More));
  EXPECT_EQ(uploads.names.size(), 2u);

  // A failed upload keeps nothing either.
  NativeCommandBarIconTextureCache failing;
  failing.upload = [](const std::string&, const NativeCommandBarIconImage&) {
    return std::optional<NativeUploadedIconTexture>();
  };
  EXPECT_FALSE(failing.texture_for_asset(A::New));
  EXPECT_TRUE(failing.textures.empty());
}

}  // namespace
}  // namespace quillmere::native
