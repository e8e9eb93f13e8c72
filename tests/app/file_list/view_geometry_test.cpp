/*
 * Checks the numbers that the file views are laid out by, from tile sizes and text scale to page
 * sizes, visible rows and scroll offsets. The values build on one another: row metrics take a text
 * scale, the page layout combines those metrics with the column count, and a row's height plus its
 * gap is the pitch that the scrolling functions work in. Several tables include NaN, infinite,
 * zero or negative sizes, which must still give a usable layout. The last test covers the group
 * header and the message for an empty view.
 */
#include "native/file_list/view_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

// Ordered comparisons with NaN are false, so a plain range check can let it through; the tables
// below use it to check that it is caught.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

TEST(ViewGeometryTest, IconTablePerMode) {
  struct Case {
    NativeFileViewMode::Value mode;
    float tile_width, tile_height, pitch, square;
    std::uint32_t pixels;
    float radius;
    std::uint32_t preset;
  };
  // In the four icon views the pitch is the tile width plus 12, as in 96 + 12 = 108. The other
  // four are laid out in rows, so their tile sizes and pitch are 0 and must not be divided by.
  const Case cases[] = {
      {NativeFileViewMode::SmallIcons, 96, 78, 108, 32, 48, 3, 5},
      {NativeFileViewMode::MediumIcons, 124, 108, 136, 64, 128, 4, 4},
      {NativeFileViewMode::LargeIcons, 144, 128, 156, 96, 128, 5, 4},
      {NativeFileViewMode::ExtraLargeIcons, 200, 180, 212, 160, 256, 6, 3},
      {NativeFileViewMode::Details, 0, 0, 0, 96, 64, 4, 1},
      {NativeFileViewMode::List, 0, 0, 0, 96, 64, 4, 1},
      {NativeFileViewMode::Tiles, 0, 0, 0, 96, 64, 5, 1},
      {NativeFileViewMode::Content, 0, 0, 0, 96, 64, 4, 1},
  };
  for (const auto& c : cases) {
    const auto geometry = native_icon_geometry(c.mode);
    EXPECT_EQ(geometry.tile_width, c.tile_width) << int(c.mode);
    EXPECT_EQ(geometry.tile_height, c.tile_height) << int(c.mode);
    EXPECT_EQ(geometry.column_pitch, c.pitch) << int(c.mode);
    EXPECT_EQ(geometry.icon_square, c.square) << int(c.mode);
    EXPECT_EQ(geometry.thumbnail_request_pixels, c.pixels) << int(c.mode);
    // The ratio is the icon square over 44: 32 / 44 is about 0.73 for small icons, 96 / 44 about
    // 2.18 for large ones.
    EXPECT_FLOAT_EQ(geometry.drawing_ratio, c.square / 44.0f) << int(c.mode);
    EXPECT_EQ(geometry.thumbnail_corner_radius, c.radius) << int(c.mode);
    EXPECT_EQ(geometry.preset_column_count, c.preset) << int(c.mode);
  }
}

TEST(ViewGeometryTest, EffectiveTextScale) {
  struct Case {
    float window;
    bool from_command_line;
    float system;
    float expected;
  };
  // The window's scale is first held between 1 and 2. It is used if it came from the command line
  // or is still not 1; otherwise the system's scale applies, held to the same range. NaN and
  // infinity count as 1, which is why an infinite scale from the command line gives 1 and not 2.
  const Case cases[] = {
      {1.5f, false, 1.8f, 1.5f},  // a window scale other than 1 wins
      {3.0f, false, 1.8f, 2.0f},  // clamped to 2
      {0.5f, true, 1.8f, 1.0f},   // clamped to 1, and kept: it came from the command line
      {0.5f, false, 1.8f, 1.8f},  // clamped to 1, so the system's scale applies
      {1.0f, false, 5.0f, 2.0f},  // the system's scale is clamped too
      {1.0f, false, nan, 1.0f},
      {nan, false, 1.25f, 1.25f},
      {infinity, true, 1.25f, 1.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(native_effective_text_scale(c.window, c.from_command_line, c.system), c.expected)
        << c.window << " " << c.from_command_line << " " << c.system;
  }
}

TEST(ViewGeometryTest, RowMetricsAtSeveralScales) {
  struct Case {
    bool compact;
    float scale;
    float list, tile, content, gap;
  };
  // Sizes are the base value times the scale, rounded up. Compact rows at 1.25 give 22 * 1.25 =
  // 27.5, so 28, and a gap of 3 * 1.25 = 3.75, so 4.
  const Case cases[] = {
      {false, 1.0f, 24, 64, 72, 4}, {true, 1.0f, 22, 60, 68, 3},   {false, 1.25f, 30, 80, 90, 5},
      {true, 1.25f, 28, 75, 85, 4}, {true, 2.0f, 44, 120, 136, 6}, {false, 2.0f, 48, 128, 144, 8},
      {false, 1.1f, 27, 71, 80, 5},  // ceil(26.4), ceil(70.4), ceil(79.2), ceil(4.4)
      {false, 1.0f + 1e-8f, 24, 64, 72, 4},  // within 2^-23 of 1: the base values stand
  };
  for (const auto& c : cases) {
    const auto metrics = native_row_metrics(c.compact, c.scale);
    // The rounded sizes are whole numbers, so they can be compared exactly.
    EXPECT_EQ(metrics.list_row_height, c.list) << c.compact << " " << c.scale;
    EXPECT_EQ(metrics.tile_row_height, c.tile) << c.compact << " " << c.scale;
    EXPECT_EQ(metrics.content_row_height, c.content) << c.compact << " " << c.scale;
    EXPECT_EQ(metrics.item_gap, c.gap) << c.compact << " " << c.scale;
  }
}

TEST(ViewGeometryTest, ColumnsAtSeveralWidths) {
  struct Case {
    NativeFileViewMode::Value mode;
    float width;
    std::uint32_t columns;
  };
  // Icon columns are floor((width + 6) / pitch), and at least 1. Large icons have a pitch of 156,
  // so a width of 306 gives 312 / 156 = 2, while 305.9 falls just short. Zero, negative and
  // non-finite widths give 1. Tiles stay at 2 columns and the other row views at 1, whatever the
  // width.
  const Case cases[] = {
      {NativeFileViewMode::LargeIcons, 1, 1},    {NativeFileViewMode::LargeIcons, 150, 1},
      {NativeFileViewMode::LargeIcons, 162, 1},  {NativeFileViewMode::LargeIcons, 305.9f, 1},
      {NativeFileViewMode::LargeIcons, 306, 2},  {NativeFileViewMode::LargeIcons, 800, 5},
      {NativeFileViewMode::SmallIcons, 1000, 9},  // floor(1006 / 108)
      {NativeFileViewMode::MediumIcons, 550, 4},  // floor(556 / 136)
      {NativeFileViewMode::ExtraLargeIcons, 430, 2},
      {NativeFileViewMode::LargeIcons, 0, 1},    {NativeFileViewMode::LargeIcons, -50, 1},
      {NativeFileViewMode::LargeIcons, nan, 1},  {NativeFileViewMode::LargeIcons, infinity, 1},
      {NativeFileViewMode::Tiles, 2000, 2},      {NativeFileViewMode::Tiles, nan, 2},
      {NativeFileViewMode::List, 2000, 1},       {NativeFileViewMode::Content, 2000, 1},
      {NativeFileViewMode::Details, 2000, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_view_column_count(c.mode, c.width), c.columns) << int(c.mode) << " " << c.width;
  }
}

TEST(ViewGeometryTest, PageLayoutPerMode) {
  const auto normal = native_row_metrics(false, 1.0f);
  const auto large_text = native_row_metrics(false, 2.0f);
  struct Case {
    NativeFileViewMode::Value mode;
    NativeRowMetrics metrics;
    float width, height;
    std::uint32_t page_size, columns;
  };
  // A page is the whole rows that fit times the columns, with the gap counted into the row: small
  // icons take 78 + 4 = 82, so 600 holds 7 rows and 7 * 9 = 63 entries. A height of NaN counts as
  // one row, like a height too small for one, so a page is at least one entry.
  const Case cases[] = {
      {NativeFileViewMode::SmallIcons, normal, 1000, 600, 63, 9},  // 7 rows of 82 x 9 columns
      {NativeFileViewMode::LargeIcons, normal, 800, 1000, 35, 5},  // 7 rows of 132
      // The tiles grow with the text: 288 + 8 high, 312 apart.
      {NativeFileViewMode::LargeIcons, large_text, 800, 1000, 6, 2},
      {NativeFileViewMode::List, normal, 800, 600, 21, 1},      // 600 / 28
      {NativeFileViewMode::List, large_text, 800, 600, 10, 1},  // 600 / 56
      {NativeFileViewMode::Tiles, normal, 800, 600, 16, 2},     // 8 rows of 68, two to a row
      {NativeFileViewMode::Content, normal, 800, 600, 7, 1},    // 600 / 76
      {NativeFileViewMode::Content, normal, 800, 10, 1, 1},     // less than a row still pages by 1
      {NativeFileViewMode::Tiles, normal, 800, nan, 2, 2},
      {NativeFileViewMode::MediumIcons, normal, nan, nan, 1, 1},
  };
  for (const auto& c : cases) {
    const auto layout = native_file_list_page_layout(c.mode, c.metrics, c.width, c.height);
    EXPECT_EQ(layout.page_size, c.page_size) << int(c.mode) << " " << c.width << "x" << c.height;
    EXPECT_EQ(layout.column_count, c.columns) << int(c.mode) << " " << c.width << "x" << c.height;
  }
  // A huge area saturates instead of wrapping.
  EXPECT_EQ(native_file_list_page_layout(NativeFileViewMode::SmallIcons, normal, 1e30f, 1e30f).page_size,
            std::numeric_limits<std::uint32_t>::max());
}

TEST(ViewGeometryTest, VirtualisationThresholdAndRows) {
  EXPECT_FALSE(native_should_virtualize_file_list(NativeGroupKey::None, 199));
  EXPECT_TRUE(native_should_virtualize_file_list(NativeGroupKey::None, 200));
  // A grouped list is not virtualised even far above the 200 entries that switch it on without
  // groups.
  EXPECT_FALSE(native_should_virtualize_file_list(NativeGroupKey::Name, 100000));

  // A part-filled last row counts as a row: 201 entries at 5 to a row need 41.
  EXPECT_EQ(native_virtual_row_count(NativeFileViewMode::LargeIcons, 201, 5), 41u);
  EXPECT_EQ(native_virtual_row_count(NativeFileViewMode::LargeIcons, 200, 5), 40u);
  // Tiles ignore the column count passed in and stand two to a row, so 201 entries need 101 rows,
  // not 29.
  EXPECT_EQ(native_virtual_row_count(NativeFileViewMode::Tiles, 201, 7), 101u);
  EXPECT_EQ(native_virtual_row_count(NativeFileViewMode::List, 201, 7), 201u);
  EXPECT_EQ(native_virtual_row_count(NativeFileViewMode::Content, 0, 7), 0u);
  // The remainder is dropped: with four columns, row 2 holds entries 8 to 11.
  EXPECT_EQ(native_virtual_row_of_entry(NativeFileViewMode::MediumIcons, 9, 4), 2u);
  EXPECT_EQ(native_virtual_row_of_entry(NativeFileViewMode::Tiles, 9, 4), 4u);
  EXPECT_EQ(native_virtual_row_of_entry(NativeFileViewMode::List, 9, 4), 9u);

  // No gap follows the last row: 10 * 28 - 4 = 276. Without rows the height is 0, not -4.
  EXPECT_FLOAT_EQ(native_virtual_content_height(10, 28, 4), 276);
  EXPECT_FLOAT_EQ(native_virtual_content_height(0, 28, 4), 0);
}

TEST(ViewGeometryTest, VisibleRowRange) {
  struct Case {
    float top, bottom, pitch;
    std::size_t rows;
    NativeVisibleRowRange expected;
  };
  // The end is exclusive. The range runs from floor(top / pitch) to ceil(bottom / pitch) + 1: for
  // 280 to 880 that is 10 and 32 + 1 = 33. An end past the last row moves both ends back by the
  // excess, so an offset beyond the content still shows rows. A top above the content counts as 0,
  // and a pitch or row count of 0 gives an empty range.
  const Case cases[] = {
      {0, 600, 28, 1000, {0, 23}},      // ceil(600 / 28) + 1
      {280, 880, 28, 1000, {10, 33}},
      {27990, 28590, 28, 1000, {976, 1000}},  // end 1023 pulled back by 23 rows, and first (999) with it
      {0, 600, 28, 5, {0, 5}},                // fewer rows than fit: first stays at 0
      {-30, 600, 28, 1000, {0, 23}},
      {0, 600, 0, 1000, {0, 0}},
      {0, 600, 28, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_visible_row_range(c.top, c.bottom, c.pitch, c.rows), c.expected) << c.top << " " << c.bottom;
  }
}

TEST(ViewGeometryTest, ScrollOffsetCentresTheRowWithinTheContent) {
  // Rows of 28 (24 + gap 4), 100 rows, 276 high window.
  const float content = native_virtual_content_height(100, 28, 4);
  // Row 50 starts at 1400, and its middle is 12 lower because the row without its gap is 24 high.
  // Less half the window, 138, that makes 1274.
  EXPECT_FLOAT_EQ(native_scroll_offset_centering_row(50, 28, 4, 276, content), 50 * 28 + 12 - 138);
  // Centring row 0 would need 12 - 138 = -126, so the offset is held at 0.
  EXPECT_FLOAT_EQ(native_scroll_offset_centering_row(0, 28, 4, 276, content), 0);
  // Centring row 99 would need 2772 + 12 - 138 = 2646, past the largest offset of 2796 - 276 =
  // 2520.
  EXPECT_FLOAT_EQ(native_scroll_offset_centering_row(99, 28, 4, 276, content), content - 276);
  // A window taller than the content leaves nothing to scroll, so the upper limit is 0 and not the
  // negative 2796 - 5000.
  EXPECT_FLOAT_EQ(native_scroll_offset_centering_row(3, 28, 4, 5000, content), 0);
}

TEST(ViewGeometryTest, FrameTexts) {
  EXPECT_EQ(native_group_header_text("A - H", 12), "A - H (12)");
  EXPECT_EQ(native_group_header_text("2026-03-01", 1), "2026-03-01 (1)");
  EXPECT_EQ(native_empty_view_message(NativeLocationKind::Folder, ""), native_text("status.empty_folder"));
  // A search text of blanks counts as no search, and the ideographic space U+3000 is a blank like
  // the space and tab.
  EXPECT_EQ(native_empty_view_message(NativeLocationKind::Folder, " \t\u3000"), native_text("status.empty_folder"));
  EXPECT_EQ(native_empty_view_message(NativeLocationKind::Folder, " x "), native_text("status.no_search_results"));
  // While the search runs its results may still come: no verdict yet.
  EXPECT_EQ(native_empty_view_message(NativeLocationKind::Folder, " x ", true), std::nullopt);
  // Without a search text the running flag changes nothing: the folder is reported as empty.
  EXPECT_EQ(native_empty_view_message(NativeLocationKind::Folder, "", true), native_text("status.empty_folder"));
  // These places give no message of their own, so a caller has to expect a missing value.
  for (auto location : {NativeLocationKind::Home, NativeLocationKind::Gallery, NativeLocationKind::Trash,
                        NativeLocationKind::ThisPc, NativeLocationKind::Network}) {
    EXPECT_EQ(native_empty_view_message(location, ""), std::nullopt);
  }
}

}  // namespace
}  // namespace quillmere::native
