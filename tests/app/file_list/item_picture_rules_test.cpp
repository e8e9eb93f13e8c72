/*
 * Checks the rules that decide whether an item asks for a thumbnail, which badges go on top of it,
 * and how large badges and built-in icons are drawn. The decisions are plain functions of an
 * entry, some flags and a context, and the geometry tests pass a rectangle and a scale and read
 * back a rectangle. Expected sizes are in points, except for the built-in icons, whose result is
 * in display pixels.
 */
#include "native/file_list/item_picture_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/file_list/file_list_test_entries.h"

namespace quillmere::native {
namespace {

using testing::file_entry;
using testing::folder_entry;

// Only its presence matters to these rules: an entry without a modification time does not ask for
// a thumbnail.
constexpr std::int64_t kSeen = 1'700'000'000;  // a listing that read the times

// One entry in one context with two separate answers: item_asks is for the item's main picture and
// row_asks for the icon in a row, which follows stricter rules.
struct AskCase {
  const char* what;
  FileEntry entry;
  bool excluded;
  NativeItemPictureContext context;
  bool item_asks;
  bool row_asks;
};

TEST(ItemPictureRules, WhichItemsAskForThumbnails) {
  const NativeItemPictureContext folder{.folder_entry_count = 10};
  const NativeItemPictureContext big{.folder_entry_count = 64};
  const NativeItemPictureContext apps{.application_folder = true, .folder_entry_count = 10};
  // The contexts below are copies with one field changed, so a different answer can be put down to
  // that field alone.
  NativeItemPictureContext home_big = big;
  home_big.location = NativeLocationKind::Home;
  NativeItemPictureContext gallery_apps = apps;
  gallery_apps.location = NativeLocationKind::Gallery;
  NativeItemPictureContext icons_only = folder;
  icons_only.always_icons = true;
  // With 64 entries a photo's row icon stops asking while its item picture still does; a document
  // is not held back, and neither is a photo on Home. In an application folder packages ask but
  // plain files do not. The Gallery lifts that ban for the item picture only, so its row icon
  // still does not ask.
  const AskCase cases[] = {
      {"a photo", file_entry("a.jpg", 10, kSeen), false, folder, true, true},
      {"a quick listing's entry (no times)", file_entry("a.jpg", 10), false, folder, false, false},
      {"a Git placeholder", file_entry("a.jpg", 10, kSeen), true, folder, false, false},
      {"icons only", file_entry("a.jpg", 10, kSeen), false, icons_only, false, false},
      {"a photo among 64", file_entry("a.jpg", 10, kSeen), false, big, true, false},
      {"a document among 64", file_entry("a.pdf", 10, kSeen), false, big, true, true},
      {"a photo among 64 on Home", file_entry("a.jpg", 10, kSeen), false, home_big, true, true},
      {"a file in an application folder", file_entry("a.txt", 1, kSeen), false, apps, false, false},
      {"a package in an application folder", folder_entry("Tool.app", kSeen), false, apps, true, true},
      {"a file of an application folder in the Gallery", file_entry("a.png", 1, kSeen), false, gallery_apps, true,
       false},
  };
  for (const AskCase& c : cases) {
    EXPECT_EQ(native_item_visual_asks_thumbnail(c.entry, c.excluded, c.context), c.item_asks) << c.what;
    EXPECT_EQ(native_row_icon_asks_thumbnail(c.entry, c.excluded, c.context), c.row_asks) << c.what;
  }
}

TEST(ItemPictureRules, KindBadgeOnlyOnSmallThumbnailsOfFiles) {
  const FileEntry photo = file_entry("a.jpg", 1, kSeen);
  struct Case {
    NativeFileViewMode mode;
    bool shown;
  };
  const Case modes[] = {{NativeFileViewMode::SmallIcons, true},       {NativeFileViewMode::MediumIcons, true},
                        {NativeFileViewMode::LargeIcons, false},      {NativeFileViewMode::ExtraLargeIcons, false},
                        {NativeFileViewMode::Tiles, false},           {NativeFileViewMode::Content, true},
                        {NativeFileViewMode::Details, true},          {NativeFileViewMode::List, true}};
  for (const Case& c : modes) {
    EXPECT_EQ(native_thumbnail_shows_kind_badge(photo, false, true, c.mode), c.shown) << static_cast<int>(c.mode);
  }
  // From here on, one condition at a time is changed from a case that shows the badge, and each
  // change alone must hide it.
  EXPECT_FALSE(native_thumbnail_shows_kind_badge(folder_entry("f", kSeen), false, true, NativeFileViewMode::SmallIcons));
  EXPECT_FALSE(native_thumbnail_shows_kind_badge(photo, true, true, NativeFileViewMode::SmallIcons));
  EXPECT_FALSE(native_thumbnail_shows_kind_badge(photo, false, false, NativeFileViewMode::SmallIcons));

  // 18 points in every mode but Small icons (32 / 44 of it); 1 point inside the corner.
  const NativeRect medium = native_thumbnail_kind_badge_rect({0, 0, 64, 64}, 64.0f / 44);
  EXPECT_EQ(medium, (NativeRect{45, 45, 63, 63}));
  // Below 1 the scale does count: 18 * 32 / 44 is about 13.09, and the far corner is (42 - 1, 52 -
  // 1).
  const NativeRect small = native_thumbnail_kind_badge_rect({10, 20, 42, 52}, 32.0f / 44);
  EXPECT_NEAR(small.width(), 13.09f, 0.01f);
  EXPECT_FLOAT_EQ(small.max_x, 41);
  EXPECT_FLOAT_EQ(small.max_y, 51);
}

// The image is fitted into the badge less 2 points on each side: 16 - 4 leaves 12, and 20 - 4
// leaves 16, so a 32 by 16 image becomes 16 by 8. An image that already fits keeps its size and is
// centred.
TEST(ItemPictureRules, OverlayImagesKeepTheirSizeAspectAndMargin) {
  // A 24-pixel arrow in a 16-point badge: 12 x 12, centred.
  EXPECT_EQ(native_thumbnail_file_icon_overlay_asset_display_rect({0, 0, 16, 16}, 24, 24), (NativeRect{2, 2, 14, 14}));
  // Never drawn larger than itself.
  EXPECT_EQ(native_thumbnail_file_icon_overlay_asset_display_rect({0, 0, 40, 40}, 8, 4), (NativeRect{16, 18, 24, 22}));
  // A wide image keeps its aspect.
  const NativeRect wide = native_thumbnail_file_icon_overlay_asset_display_rect({0, 0, 20, 20}, 32, 16);
  EXPECT_FLOAT_EQ(wide.width(), 16);
  EXPECT_FLOAT_EQ(wide.height(), 8);
  // A NaN side is ignored rather than spread into the rectangle.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const NativeRect odd = native_thumbnail_file_icon_overlay_asset_display_rect({0, 0, 16, 16}, nan, 24);
  EXPECT_FALSE(std::isnan(odd.min_x) || std::isnan(odd.max_y));
  // With the NaN width left out, the height of 24 alone sets the fit and still comes out as 12.
  EXPECT_FLOAT_EQ(odd.height(), 12);
}

TEST(ItemPictureRules, ShortcutBadgeScalesWithinItsLimits) {
  struct Case {
    float scale;
    float side;
    float radius;
  };
  // The side is 16 points times the scale, held between 0.7 and 1.4: scale 2 gives 16 * 1.4 =
  // 22.4, while 0.5 and 5 / 11 both end at 11.2. The corner radius moves with it between 2 and 4.
  const Case cases[] = {{2.0f, 22.4f, 4}, {0.5f, 11.2f, 2}, {1.0f, 16, 3}, {5.0f / 11, 11.2f, 2}};
  for (const Case& c : cases) {
    const NativeShortcutBadgeGeometry g = native_shortcut_badge_geometry({100, 100, 196, 196}, c.scale);
    EXPECT_NEAR(g.badge.width(), c.side, 1e-4) << c.scale;
    EXPECT_NEAR(g.badge.height(), c.side, 1e-4) << c.scale;
    EXPECT_FLOAT_EQ(g.corner_radius, c.radius) << c.scale;
    // The lower-left corner, 1 point in.
    EXPECT_FLOAT_EQ(g.badge.min_x, 101);
    EXPECT_FLOAT_EQ(g.badge.max_y, 195);
  }
}

// Size times display scale, held between 1 and 512: 160 * 4 = 640 is cut to 512 and 0.2 is raised
// to 1. An infinite size gives 1 rather than 512, so it has to be caught before the upper limit is
// applied.
TEST(ItemPictureRules, BuiltInIconPixelsFollowTheDisplay) {
  EXPECT_EQ(native_builtin_icon_pixels(96, 1), 96u);
  EXPECT_EQ(native_builtin_icon_pixels(96, 2), 192u);
  EXPECT_EQ(native_builtin_icon_pixels(160, 4), 512u);
  EXPECT_EQ(native_builtin_icon_pixels(0.2f, 1), 1u);
  EXPECT_EQ(native_builtin_icon_pixels(std::numeric_limits<float>::infinity(), 1), 1u);
}

}  // namespace
}  // namespace quillmere::native
