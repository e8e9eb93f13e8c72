/*
 * Checks the arithmetic behind dragging a selection band over the file list: which entries a
 * rectangle covers in the icon grid and in the row views, where the rows lie when only part of
 * them is drawn, and how far the view scrolls near its edges. The hit tests need a row pitch and
 * an entry count; the pitch, and the place of row 0, are worked out from the tops of the drawn
 * rows. The last test holds the band's colours to contrast and opacity limits.
 */
#include "native/file_list/marquee_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "native/status_bar/status_bar_texts.h"
#include "native/theme/theme_mode.h"

namespace quillmere::native {
namespace {

// Medium icons: tiles 124 x 108, pitch 136, rows 112 apart (108 + gap 4),
// the grid's left edge at x = 10.
const NativeFileListIconGrid kMedium{.columns = 4, .left_x = 10, .tile_width = 124, .tile_height = 108, .pitch = 136};
constexpr float kMediumRowPitch = 112;

// Tile 1 starts at x = 10 + 136 = 146, so a rectangle ending at 146 misses it and one ending at
// 147 takes it. Indices run left to right and then down, so the second row starts at 4.
TEST(MarqueeSelectionTest, IconGridHitsFollowTheStrictOverlapRule) {
  struct Case {
    const char* what;
    NativeRect rect;
    std::size_t count;
    std::vector<std::size_t> hits;
  };
  const Case cases[] = {
      {"inside one tile", {20, 10, 30, 20}, 10, {0}},
      {"only the 12-point gap between two tiles", {135, 10, 145, 50}, 10, {}},
      {"touching a tile's right edge exactly", {134, 10, 146, 50}, 10, {}},
      {"one point into the next tile", {134, 10, 147, 50}, 10, {1}},
      {"the gap between two rows", {20, 108, 30, 112}, 10, {}},
      {"three tiles of the first row", {20, 10, 300, 20}, 10, {0, 1, 2}},
      {"two rows, two columns, in display order", {140, 50, 300, 150}, 10, {1, 2, 5, 6}},
      {"past the last entry of a short last row", {10, 230, 600, 240}, 10, {8, 9}},
      {"wholly below the last row", {10, 400, 600, 500}, 10, {}},
      {"left of the grid", {0, 0, 9, 500}, 10, {}},
      {"no entries", {0, 0, 600, 600}, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_icon_grid_marquee_hits(kMedium, c.rect, kMediumRowPitch, c.count), c.hits) << c.what;
  }
}

TEST(MarqueeSelectionTest, IconGridCountsRowsThatWereNeverDrawn) {
  // A virtualised view of 100,000 entries: the hit test needs only indices.
  const NativeRect far{20, 5000 * kMediumRowPitch + 10, 30, 5000 * kMediumRowPitch + 20};
  // Row 5000 of a four-column grid starts at entry 5000 * 4 = 20000.
  EXPECT_EQ(native_icon_grid_marquee_hits(kMedium, far, kMediumRowPitch, 100000), std::vector<std::size_t>{20000});
  // A pitch of 0 cannot place a row, so the result is empty although there are entries.
  EXPECT_TRUE(native_icon_grid_marquee_hits(kMedium, far, 0, 100000).empty());
}

// Row n starts at y = 28n. A band ending at 84, the top of row 3, stops at row 2. The end is held
// to the last entry, 9, but a band that starts below 10 * 28 = 280 gives no range.
TEST(MarqueeSelectionTest, RowHitsFromTheFirstRowCrossedToTheLast) {
  struct Case {
    const char* what;
    NativeRect rect;
    std::size_t count;
    std::optional<NativeIndexRange> hits;
  };
  const Case cases[] = {
      {"inside row 2", {0, 60, 5, 61}, 10, NativeIndexRange{2, 2}},
      {"from row 1 to row 3", {0, 40, 5, 90}, 10, NativeIndexRange{1, 3}},
      {"ending exactly on a row's top", {0, 40, 5, 84}, 10, NativeIndexRange{1, 2}},
      {"dragged below the last row", {0, 100, 5, 4000}, 10, NativeIndexRange{3, 9}},
      {"wholly below the rows", {0, 300, 5, 400}, 10, std::nullopt},
      {"above the rows", {0, -50, 5, -1}, 10, std::nullopt},
      {"an empty list", {0, 0, 5, 400}, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(native_row_marquee_hits(c.rect, 28, c.count), c.hits) << c.what;
}

TEST(MarqueeSelectionTest, PitchAndOriginComeFromTheDrawnRows) {
  const std::vector<float> tops{300, 412, 524};
  EXPECT_FLOAT_EQ(native_marquee_row_pitch(tops, 24, 4), 112);
  // One drawn row leaves no distance to measure, so the height and gap are used: 24 + 4 = 28.
  EXPECT_FLOAT_EQ(native_marquee_row_pitch(std::vector<float>{300}, 24, 4), 28);
  // Equal tops differ by 0; the pitch comes out as 1, which can still be divided by.
  EXPECT_FLOAT_EQ(native_marquee_row_pitch(std::vector<float>{300, 300}, 24, 4), 1);
  // Row 40 drawn first at y 300: row 0 lies 40 pitches above.
  EXPECT_FLOAT_EQ(*native_marquee_row_origin(tops, 40, 112), 300 - 40 * 112);
  EXPECT_FALSE(native_marquee_row_origin({}, 0, 112));
}

TEST(MarqueeSelectionTest, AutoScrollMovesByTheDistanceIntoTheBand) {
  // View from 100 to 500, band 24, content 2000 high.
  struct Case {
    const char* what;
    float pointer_y, offset;
    std::optional<float> result;
  };
  // The bands' inner edges lie at 100 + 24 = 124 and 500 - 24 = 476. The largest offset is 2000 -
  // 400 = 1600. No value comes back when the offset would not change, as at the top already.
  const Case cases[] = {
      {"10 points above the top band edge", 114, 300, 290},
      {"10 points into the bottom band", 486, 300, 310},
      {"in the middle", 300, 300, std::nullopt},
      {"far above, clamped at 0", -500, 40, 0},
      {"already at the top", 110, 0, std::nullopt},
      {"far below, clamped at content - view", 3000, 1500, 1600},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_marquee_auto_scroll_offset(c.pointer_y, 100, 500, 24, c.offset, 2000), c.result) << c.what;
  }
}

// The band must be seen over the list in every theme: an opaque outline that
// stands out from the list's background, and a fill that lets the names
// beneath show through.
TEST(MarqueeSelectionTest, TheBandStandsOutInEveryTheme) {
  for (NativeWindows11ThemeMode mode :
       {NativeWindows11ThemeMode::Light, NativeWindows11ThemeMode::Dark, NativeWindows11ThemeMode::HighContrast}) {
    const NativeWindows11Visuals visuals = native_windows11_visuals(mode);
    const NativeMarqueeColors colors = native_marquee_colors(visuals, mode == NativeWindows11ThemeMode::HighContrast);
    EXPECT_EQ(colors.outline.a, 255) << int(mode);
    // The outline is measured against two backgrounds, since enough contrast with one says nothing
    // of the other.
    EXPECT_GE(native_contrast_ratio(colors.outline, visuals.panel_fill), 3.0) << int(mode);
    EXPECT_GE(native_contrast_ratio(colors.outline, visuals.extreme_background), 3.0) << int(mode);
    // Both limits are strict, so an alpha from 33 to 127 passes.
    EXPECT_GT(colors.fill.a, 32) << int(mode);
    EXPECT_LT(colors.fill.a, 128) << int(mode);
  }
}

}  // namespace
}  // namespace quillmere::native
