#include "native/icon_textures/icon_texture_caches.h"
#include "native/icon_textures/icon_texture_upload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quillmere::native {
namespace {

// Uploads recorded by name; each gets a texture id of its own.
struct RecordingUploads {
  std::vector<std::string> names;
  std::vector<NativeColorImage> images;

  NativeIconUploader uploader() {
    return [this](const std::string& name, const NativeColorImage& image) -> std::optional<NativeUploadedIcon> {
      names.push_back(name);
      images.push_back(image);
      const auto id = reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(names.size()));
      return NativeUploadedIcon{{id, ImVec2(static_cast<float>(image.width), static_cast<float>(image.height))},
                                nullptr};
    };
  }
};

// The row icons' decodes run at once, in the call.
NativeIconTextures recorded(RecordingUploads& uploads) {
  NativeIconTextures textures;
  textures.upload = uploads.uploader();
  textures.decode = native_inline_icon_decode_runner();
  return textures;
}

// Decodes held until the test runs them.
struct HeldDecodes {
  std::vector<std::function<void()>> work;

  NativeIconDecodeRunner runner() {
    return [this](std::function<void()> job) { work.push_back(std::move(job)); };
  }
  void run_all() {
    for (std::function<void()>& job : work) job();
    work.clear();
  }
};

// Uploads recorded, decodes held until the test runs them.
NativeIconTextures held(RecordingUploads& uploads, HeldDecodes& decodes) {
  NativeIconTextures textures;
  textures.upload = uploads.uploader();
  textures.decode = decodes.runner();
  return textures;
}

TEST(IconTextureCaches, OneUploadPerKeyUnderItsName) {
  RecordingUploads uploads;
  NativeIconTextures textures = recorded(uploads);
  const auto up = textures.texture_for_asset(NativeToolbarNavigationIconAssetId::Up);
  const auto again = textures.texture_for_asset(NativeToolbarNavigationIconAssetId::Up);
  ASSERT_TRUE(up && again);
  EXPECT_EQ(up->id, again->id);
  EXPECT_EQ(up->size.x, 24);
  EXPECT_EQ(uploads.names, std::vector<std::string>{"toolbar-navigation-icon:Up"});

  // Slots that show the same picture are still textures of their own caches.
  textures.texture_for_asset(NativeTabBarIconAssetId::CloseTab);
  textures.texture_for_asset(NativeSearchBoxIconAssetId::Clear);
  textures.texture_for_asset(NativeStatusBarViewModeIconAssetId::LargeIcons);
  textures.texture_for_asset(NativeNavigationFolderIconAssetId::FolderOpen);
  textures.texture_for_asset(NativeNavigationDisclosureIconAssetId::Collapsed);
  EXPECT_EQ(uploads.names,
            (std::vector<std::string>{"toolbar-navigation-icon:Up", "tab-bar-icon:CloseTab", "search-box-icon:Clear",
                                      "status-bar-view-mode-icon:LargeIcons", "navigation-folder-icon:FolderOpen",
                                      "navigation-disclosure-icon:Collapsed"}));
  EXPECT_EQ(uploads.images[1], uploads.images[2]);

  // The context menus' two caches and the command bar's, on the same uploader.
  uploads.names.clear();
  textures.texture_for_asset(NativeContextMenuCompactIconAssetId::Delete);
  textures.texture_for_asset(NativeContextMenuListIconAssetId::Delete);
  textures.texture_for_asset(NativeContextMenuListIconAssetId::CancelLatestPending);
  ASSERT_TRUE(textures.texture_for_asset(NativeCommandBarIconAssetId::Cut));
  textures.texture_for_asset(NativeCommandBarIconAssetId::Cut);
  EXPECT_EQ(uploads.names,
            (std::vector<std::string>{"context-menu-compact-icon:Delete", "context-menu-list-icon:Delete",
                                      "context-menu-list-icon:CancelLatestPending", "command-bar-icon:Cut"}));
  EXPECT_EQ(uploads.images[6], uploads.images[7]);
  EXPECT_EQ(uploads.images[8], uploads.images[1]);
}

TEST(IconTextureCaches, SectionIconsKeepABlackAndAWhiteTone) {
  RecordingUploads uploads;
  NativeIconTextures textures = recorded(uploads);
  const auto dark = textures.texture_for_icon(NativeNavigationIcon::Home, NativeNavigationIconTone::Original);
  const auto light = textures.texture_for_icon(NativeNavigationIcon::Home, NativeNavigationIconTone::LightForeground);
  ASSERT_TRUE(dark && light);
  EXPECT_NE(dark->id, light->id);
  EXPECT_EQ(uploads.names, (std::vector<std::string>{"navigation-section-icon:Home:Original",
                                                     "navigation-section-icon:Home:LightForeground"}));
  ASSERT_EQ(uploads.images.size(), 2u);
  const std::vector<std::uint8_t>& black = uploads.images[0].rgba;
  const std::vector<std::uint8_t>& white = uploads.images[1].rgba;
  ASSERT_EQ(black.size(), white.size());
  for (std::size_t i = 0; i < black.size(); i += 4) {
    EXPECT_EQ(black[i + 3], white[i + 3]);
    if (black[i + 3] == 0) continue;
    EXPECT_EQ(black[i], 0);
    EXPECT_EQ(white[i], 255);
  }
}

TEST(IconTextureCaches, EveryBuiltInMaskIsAWhiteSilhouetteOfItsSize) {
  for (int i = 0; i <= static_cast<int>(NativeIconMask::RowFile); ++i) {
    const auto mask = static_cast<NativeIconMask>(i);
    std::optional<NativeColorImage> image = native_icon_mask_image(native_icon_mask_png(mask), true, std::nullopt);
    ASSERT_TRUE(image) << i;
    EXPECT_EQ(image->width, image->height) << i;
    EXPECT_TRUE(image->width == 24 || image->width == 512) << i;
    std::size_t opaque = 0, clear = 0;
    for (std::size_t p = 0; p < image->rgba.size(); p += 4) {
      EXPECT_EQ(image->rgba[p] & image->rgba[p + 1] & image->rgba[p + 2], 255);
      if (image->rgba[p + 3] == 255) ++opaque;
      if (image->rgba[p + 3] == 0) ++clear;
    }
    // A shape, not an empty or a filled square.
    EXPECT_GT(opaque, 0u) << i;
    EXPECT_GT(clear, image->pixel_count() / 3) << i;
    // So the window keeps only its alpha.
    EXPECT_TRUE(native_icon_image_is_white(*image)) << i;
  }
}

TEST(IconTextureCaches, OnlyAllWhitePicturesAreUploadedAsAlpha) {
  const NativeColorImage white{2, 1, {255, 255, 255, 0, 255, 255, 255, 128}};
  const NativeColorImage one_grey_pixel{2, 1, {255, 255, 255, 0, 255, 254, 255, 128}};
  const NativeColorImage black{1, 1, {0, 0, 0, 255}};
  EXPECT_TRUE(native_icon_image_is_white(white));
  EXPECT_FALSE(native_icon_image_is_white(one_grey_pixel));
  EXPECT_FALSE(native_icon_image_is_white(black));
  EXPECT_FALSE(native_icon_image_is_white(NativeColorImage{}));
  // The section icons' original tone is black: it keeps its colours.
  std::optional<NativeColorImage> original =
      native_icon_mask_image(native_icon_mask_png(native_icon_mask_for(NativeNavigationIcon::Home)), false, std::nullopt);
  ASSERT_TRUE(original);
  EXPECT_FALSE(native_icon_image_is_white(*original));
}

TEST(IconTextureCaches, SizedRowIconsAreClampedAndKeptPerSize) {
  RecordingUploads uploads;
  NativeIconTextures textures = recorded(uploads);
  const auto tiny = textures.texture_for_asset_sized(NativeFileListRowIconAssetId::Folder, 4);
  textures.begin_frame();
  const auto huge = textures.texture_for_asset_sized(NativeFileListRowIconAssetId::Folder, 4096);
  textures.begin_frame();
  const auto mid = textures.texture_for_asset_sized(NativeFileListRowIconAssetId::Folder, 96);
  ASSERT_TRUE(tiny && huge && mid);
  EXPECT_EQ(tiny->size.x, 8);
  EXPECT_EQ(huge->size.x, 512);
  EXPECT_EQ(mid->size.y, 96);
  EXPECT_EQ(uploads.names, (std::vector<std::string>{"file-list-row-icon:Folder@8", "file-list-row-icon:Folder@512",
                                                     "file-list-row-icon:Folder@96"}));
  textures.texture_for_asset_sized(NativeFileListRowIconAssetId::Folder, 96);
  EXPECT_EQ(uploads.names.size(), 3u);
}

TEST(IconTextureCaches, RowIconsAreDecodedApartOnceAndUploadedInALaterCall) {
  RecordingUploads uploads;
  HeldDecodes decodes;
  NativeIconTextures textures = held(uploads, decodes);
  using R = NativeFileListRowIconAssetId;

  // The first call hands the decode over and gives the caller its fallback.
  EXPECT_FALSE(textures.texture_for_asset(R::Document));
  EXPECT_FALSE(textures.texture_for_asset(R::Document));
  EXPECT_EQ(decodes.work.size(), 1u);
  EXPECT_TRUE(uploads.names.empty());
  EXPECT_TRUE(textures.awaits_row_icons());

  decodes.run_all();
  textures.begin_frame();
  const auto document = textures.texture_for_asset(R::Document);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->size.x, 512);
  EXPECT_EQ(uploads.names, std::vector<std::string>{"file-list-row-icon:Document"});
  EXPECT_FALSE(textures.awaits_row_icons());
  // The picture is the one decoded in the call before.
  EXPECT_EQ(uploads.images[0],
            *native_icon_mask_image(native_icon_mask_png(NativeIconMask::RowDocument), true, std::nullopt));
  // Known from then on: no decode, no upload.
  textures.begin_frame();
  EXPECT_EQ(textures.texture_for_asset(R::Document)->id, document->id);
  EXPECT_TRUE(decodes.work.empty());
  EXPECT_EQ(uploads.names.size(), 1u);

  // Decoded ahead, the others are uploaded frame by frame without a row
  // asking (not kept as pictures), one 512-pixel picture a frame.
  textures.decode_row_icons_ahead();
  EXPECT_EQ(decodes.work.size(), 6u);
  EXPECT_TRUE(textures.awaits_row_icons());
  textures.begin_frame();
  textures.upload_decoded_row_icons();
  EXPECT_EQ(uploads.names.size(), 1u);
  decodes.run_all();
  textures.begin_frame();
  EXPECT_TRUE(textures.texture_for_asset(R::Image));
  EXPECT_FALSE(textures.texture_for_asset(R::Folder));
  textures.upload_decoded_row_icons();
  EXPECT_EQ(uploads.names.size(), 2u);
  for (int frame = 0; frame < 5; ++frame) {
    EXPECT_TRUE(textures.awaits_row_icons());
    textures.begin_frame();
    textures.upload_decoded_row_icons();
  }
  EXPECT_FALSE(textures.awaits_row_icons());
  EXPECT_EQ(uploads.names, (std::vector<std::string>{"file-list-row-icon:Document", "file-list-row-icon:Image",
                                                     "file-list-row-icon:Folder", "file-list-row-icon:SourceCode",
                                                     "file-list-row-icon:Archive", "file-list-row-icon:File",
                                                     "file-list-row-icon:ShortcutOverlay"}));
  EXPECT_TRUE(textures.texture_for_asset(R::Folder));
  EXPECT_EQ(uploads.names.size(), 7u);
  EXPECT_TRUE(decodes.work.empty());

  // Resized copies are decoded apart too, and small ones share a frame.
  EXPECT_FALSE(textures.texture_for_asset_sized(R::Archive, 48));
  EXPECT_FALSE(textures.texture_for_asset_sized(R::File, 48));
  EXPECT_EQ(decodes.work.size(), 2u);
  decodes.run_all();
  textures.begin_frame();
  EXPECT_TRUE(textures.texture_for_asset_sized(R::Archive, 48));
  EXPECT_TRUE(textures.texture_for_asset_sized(R::File, 48));
  EXPECT_EQ(uploads.images.back().width, 48u);
  EXPECT_FALSE(textures.awaits_row_icons());
}

// A row asks for its icon once and then draws something else (its thumbnail
// came, the view changed): the decode must still settle, or the window keeps
// drawing frames for a picture nobody will ask for again.
TEST(IconTextureCaches, ADecodeNoRowAsksForAnyMoreSettlesAfterItEnds) {
  RecordingUploads uploads;
  HeldDecodes decodes;
  NativeIconTextures textures = held(uploads, decodes);
  textures.mask_bytes = [](NativeIconMask mask) -> std::span<const unsigned char> {
    static const unsigned char garbage[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    if (mask == native_icon_mask_for(NativeFileListRowIconAssetId::Archive)) return garbage;
    return native_icon_mask_png(mask);
  };
  using R = NativeFileListRowIconAssetId;
  EXPECT_FALSE(textures.texture_for_asset_sized(R::Image, 96));
  EXPECT_FALSE(textures.texture_for_asset_sized(R::Archive, 96));  // its mask does not decode
  EXPECT_FALSE(textures.texture_for_asset(R::Document));
  EXPECT_TRUE(textures.awaits_row_icons());
  // Still decoding: frames go on.
  textures.begin_frame();
  textures.upload_decoded_row_icons();
  EXPECT_TRUE(textures.awaits_row_icons());
  decodes.run_all();
  // No row asks again; the frames' passes after the views take them, one
  // 512-pixel picture a frame, and drop the one that failed.
  textures.begin_frame();
  textures.upload_decoded_row_icons();
  EXPECT_TRUE(textures.awaits_row_icons());
  textures.begin_frame();
  textures.upload_decoded_row_icons();
  EXPECT_FALSE(textures.awaits_row_icons());
  EXPECT_EQ(uploads.names, (std::vector<std::string>{"file-list-row-icon:Document", "file-list-row-icon:Image@96"}));
  // The uploaded ones are known when a row asks again.
  EXPECT_TRUE(textures.texture_for_asset_sized(R::Image, 96));
  EXPECT_EQ(uploads.names.size(), 2u);
  EXPECT_TRUE(decodes.work.empty());
}

// The window's start: the first frame decodes only what its rows draw; the
// others are decoded ahead from the second frame on, and the window is drawn
// again for that without a row asking.
TEST(IconTextureCaches, RowIconsAskedAheadAfterAFrameAreDecodedFromTheNextOne) {
  RecordingUploads uploads;
  HeldDecodes decodes;
  NativeIconTextures textures = held(uploads, decodes);
  textures.decode_row_icons_ahead_after_frames = 1;
  using R = NativeFileListRowIconAssetId;

  textures.begin_frame();
  EXPECT_FALSE(textures.texture_for_asset(R::Folder));
  textures.upload_decoded_row_icons();
  EXPECT_EQ(decodes.work.size(), 1u);  // the row's own
  EXPECT_TRUE(textures.awaits_row_icons());

  textures.begin_frame();
  textures.upload_decoded_row_icons();
  EXPECT_EQ(decodes.work.size(), 7u);  // every row icon, the folder's once
  EXPECT_FALSE(textures.decode_row_icons_ahead_after_frames);
  decodes.run_all();
  for (int frame = 0; frame < 10 && textures.awaits_row_icons(); ++frame) {
    textures.begin_frame();
    textures.upload_decoded_row_icons();
  }
  EXPECT_FALSE(textures.awaits_row_icons());
  EXPECT_EQ(uploads.names.size(), 7u);
  EXPECT_TRUE(decodes.work.empty());
}

TEST(IconTextureCaches, RowIconsDecodeOnAJobThread) {
  RecordingUploads uploads;
  NativeIconTextures textures;
  textures.upload = uploads.uploader();
  textures.decode_row_icons_ahead();
  std::optional<NativeIconTexture> folder;
  for (int i = 0; i < 2000 && !folder; ++i) {
    textures.begin_frame();
    folder = textures.texture_for_asset(NativeFileListRowIconAssetId::Folder);
    if (!folder) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(folder);
  EXPECT_EQ(uploads.names, std::vector<std::string>{"file-list-row-icon:Folder"});
}

std::span<const unsigned char> broken_search_mask(NativeIconMask mask) {
  static const unsigned char garbage[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3, 4, 5, 6, 7};
  if (mask == NativeIconMask::Search) return garbage;
  return native_icon_mask_png(mask);
}

TEST(IconTextureCaches, ABrokenMaskGivesNothingAndIsTriedAgain) {
  RecordingUploads uploads;
  NativeIconTextures textures = recorded(uploads);
  textures.mask_bytes = broken_search_mask;
  EXPECT_FALSE(textures.texture_for_asset(NativeSearchBoxIconAssetId::Search));
  EXPECT_TRUE(textures.texture_for_asset(NativeSearchBoxIconAssetId::Clear));
  EXPECT_EQ(textures.search_box.size(), 1u);
  // Mended, the next call makes it.
  textures.mask_bytes = native_icon_mask_png;
  EXPECT_TRUE(textures.texture_for_asset(NativeSearchBoxIconAssetId::Search));
  // A failed upload stores nothing either.
  NativeIconTextures no_gl;
  no_gl.upload = [](const std::string&, const NativeColorImage&) { return std::optional<NativeUploadedIcon>(); };
  EXPECT_FALSE(no_gl.texture_for_asset(NativeDetailsHeaderSortIconAssetId::Ascending));
  EXPECT_EQ(no_gl.details_header_sort.size(), 0u);
}

}  // namespace
}  // namespace quillmere::native
