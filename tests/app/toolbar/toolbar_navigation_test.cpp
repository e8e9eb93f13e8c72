// The navigation buttons: their items, the size of an icon texture and the
// shapes of the vector glyphs.

#include "native/toolbar/toolbar_navigation.h"

#include <gtest/gtest.h>

#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

using K = NativeCommandKind;

TEST(ToolbarNavigation, FourItemsAndOnlyRefreshIsAlwaysEnabled) {
  // Only the flag for Forward is on, so an item that took its neighbour's flag would show.
  const auto items = native_toolbar_navigation_items(false, true, false);
  EXPECT_EQ(items[0].command, NativeQuillmereCommand(K::Back));
  EXPECT_EQ(items[1].command, NativeQuillmereCommand(K::Forward));
  EXPECT_EQ(items[2].command, NativeQuillmereCommand(K::Up));
  EXPECT_EQ(items[3].command, NativeQuillmereCommand(K::Refresh));
  EXPECT_EQ((std::array<bool, 4>{items[0].enabled, items[1].enabled, items[2].enabled, items[3].enabled}),
            (std::array<bool, 4>{false, true, false, true}));
  EXPECT_EQ(items[0].label, native_text("command.back"));
  EXPECT_EQ(native_toolbar_navigation_button_label(items[3]).text, "↻");
  EXPECT_EQ(native_toolbar_navigation_button_label(items[3]).size, 14);
}

TEST(ToolbarNavigation, TexturesAreDrawnSixteenPointsAlongTheirLongerSide) {
  // One factor scales both sides, so the proportions stay: 32 by 16 is halved to 16 by 8. An empty
  // texture gives an empty size, not a division by zero.
  const struct { float w, h, x, y; } cases[] = {{1, 1, 16, 16}, {32, 16, 16, 8}, {16, 32, 8, 16}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    const ImVec2 size = native_toolbar_icon_draw_size(c.w, c.h);
    EXPECT_FLOAT_EQ(size.x, c.x);
    EXPECT_FLOAT_EQ(size.y, c.y);
  }
}

TEST(ToolbarNavigation, VectorGlyphs) {
  // A 20 by 20 button: s = max(min(14, 12), 12) = 12, h = 6.
  const auto back = native_toolbar_glyph_strokes(K::Back, 100, 50, 20, 20);
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back[0].size(), 3u);
  // The middle point is the tip of the arrow, left of the centre: 100 - 0.34 * 6 = 97.96.
  EXPECT_FLOAT_EQ(back[0][1].x, 100 - 0.34f * 6);
  EXPECT_FLOAT_EQ(back[0][0].y, 50 - 0.45f * 6);
  // Centred on the origin, so a coordinate is simply its offset: the second stroke, the shaft,
  // ends 0.46 * 12 = 5.52 below the centre, as y grows downwards.
  const auto up = native_toolbar_glyph_strokes(K::Up, 0, 0, 40, 30);  // h = 12
  ASSERT_EQ(up.size(), 2u);
  EXPECT_FLOAT_EQ(up[1][1].y, 0.46f * 12);
  const auto refresh = native_toolbar_glyph_strokes(K::Refresh, 0, 0, 20, 20);
  // The arc first, then two strokes for its head. The 18 segments of the arc need 19 points.
  ASSERT_EQ(refresh.size(), 3u);
  EXPECT_EQ(refresh[0].size(), 19u);  // 18 segments
  // The arrow head starts at the arc's end.
  EXPECT_NEAR(refresh[1][0].x, refresh[0].back().x, 1e-4);
  EXPECT_NEAR(refresh[1][0].y, refresh[0].back().y, 1e-4);
  // A command without a vector glyph gives an empty list, so a caller has nothing to draw.
  EXPECT_TRUE(native_toolbar_glyph_strokes(K::Open, 0, 0, 20, 20).empty());
}

}  // namespace
}  // namespace quillmere::native
