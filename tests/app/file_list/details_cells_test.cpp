// What the Details cells say and where their parts go: names made visible,
// the location relative to the folder shown, the fit texts, the scaled row
// metrics at one pitch, the name button, text insets, the trailing space
// and the header's handle.

#include <gtest/gtest.h>

#include "app/file_list/file_list_test_entries.h"
#include "native/file_list/details_cell_texts.h"
#include "native/file_list/details_row_geometry.h"
#include "native/file_list/row_icons.h"

namespace quillmere::native {
namespace {

// A C0 control becomes its picture at U+2400 plus its code, so 0x0A gives U+240A, and 0x7F gives
// U+2421. The C1 control in C2 85 is valid UTF-8 and gives one U+FFFD, but invalid UTF-8 gives one
// for each byte: the cut-off E2 82 gives two.
TEST(DetailsCellTexts, NamesShowControlsAndInvalidBytesAsVisibleSymbols) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"plain.txt", "plain.txt"},
      {"line\nbreak", "line\u240Abreak"},
      {"tab\there", "tab\u2409here"},
      {"esc\x1b", "esc\u241B"},
      {"del\x7f", "del\u2421"},
      {"c1\xC2\x85", "c1\uFFFD"},
      {"bad\xFF\xFEname", "bad\uFFFD\uFFFDname"},
      {"overlong\xC0\xAF", "overlong\uFFFD\uFFFD"},
      {"cut\xE2\x82", "cut\uFFFD\uFFFD"},
      {"   ", "   "},
      {"e\u0301 \u05E9\u05DC\u05D5\u05DD 😀", "e\u0301 \u05E9\u05DC\u05D5\u05DD 😀"},
  };
  for (const Case& c : cases) EXPECT_EQ(native_visible_name_text(c.name), c.shown) << c.name;
}

// The folder shown must match by whole path components: "/database" shares the letters of "/data"
// but is not inside it. A slash at the end of the base changes nothing, and an item directly in
// the folder has an empty location.
TEST(DetailsCellTexts, LocationIsRelativeInsideTheFolderShownAndWholeElsewhere) {
  EXPECT_EQ(native_details_location_cell_text("/data/a/b/file.txt", "/data"), "a/b");
  EXPECT_EQ(native_details_location_cell_text("/data/file.txt", "/data/"), "");
  EXPECT_EQ(native_details_location_cell_text("/elsewhere/file.txt", "/data"), "/elsewhere");
  EXPECT_EQ(native_details_location_cell_text("/data/a/file.txt", ""), "/data/a");  // no base: the whole folder
  EXPECT_EQ(native_details_location_cell_text("/database/file.txt", "/data"), "/database");
  EXPECT_EQ(native_details_location_cell_text("/", "/data"), "");
}

TEST(DetailsCellTexts, FitTextsAreWhatTheCellsMeasure) {
  const NativeViewOptions options;  // extensions hidden
  const FileEntry report = testing::file_entry("report.txt", 1025, std::nullopt, "/data/sub");
  const FileEntry folder = testing::folder_entry("photos");
  EXPECT_EQ(native_details_fit_text(NativeDetailsColumnKey::Name, report, options, "/data"), "report");
  // The size cell rounds up: 1025 bytes are just over 1 KB and read as 2 KB, where rounding to the
  // nearest would give 1 KB.
  EXPECT_EQ(native_details_fit_text(NativeDetailsColumnKey::Size, report, options, "/data"), "2 KB");
  EXPECT_EQ(native_details_fit_text(NativeDetailsColumnKey::Size, folder, options, "/data"), "");
  EXPECT_EQ(native_details_fit_text(NativeDetailsColumnKey::DateModified, folder, options, "/data"), "");
  EXPECT_EQ(native_details_fit_text(NativeDetailsColumnKey::Location, report, options, "/data"), "sub");
}

TEST(DetailsRowGeometry, MetricsScaleAndOnePitchServesGridAndVirtualRows) {
  struct Case {
    bool compact;
    float scale;
    float row, gap, text;
  };
  // Results are whole points: at 1.5 the text height 21 becomes 31.5 and then 32, and the compact
  // row at 1.25 goes from 27.5 to 28. Scale 3 gives only double the base sizes, so growth is
  // capped, and an infinite scale falls back to the sizes of scale 1.
  const Case cases[] = {
      {false, 1.0f, 24, 4, 21}, {true, 1.0f, 22, 3, 20},  {false, 1.5f, 36, 6, 32},
      {true, 1.25f, 28, 4, 25}, {false, 3.0f, 48, 8, 42}, {false, std::numeric_limits<float>::infinity(), 24, 4, 21},
  };
  for (const Case& c : cases) {
    const NativeDetailsRowMetrics m = native_details_row_metrics(c.compact, c.scale);
    EXPECT_EQ(m.row_height, c.row) << c.scale;
    EXPECT_EQ(m.gap, c.gap) << c.scale;
    EXPECT_EQ(m.text_cell_height, c.text) << c.scale;
    // The pitch is the sum of the rounded row and gap, not a separately rounded value, so row
    // positions computed from it do not drift from the rows drawn.
    EXPECT_EQ(m.pitch(), c.row + c.gap);
  }
}

TEST(DetailsRowGeometry, NameButtonTextInsetsAndTheTrailingSpace) {
  EXPECT_EQ(native_details_name_button_width(260, true), 208);
  EXPECT_EQ(native_details_name_button_width(260, false), 232);
  // The same 28 points taken off 260 above would leave 72 here, so a minimum of 80 holds.
  EXPECT_EQ(native_details_name_button_width(100, false), 80);
  // The row reaches from its left edge to the far edge, 1210 - 10 = 1200, but is never narrower
  // than its columns: 500 - 10 = 490 gives way to 840.
  EXPECT_EQ(native_details_row_width(840, 10, 1210), 1200);
  EXPECT_EQ(native_details_row_width(840, 10, 500), 840);
  // Size: right-aligned 8 points in; others start 8 in; a 4-point cell insets 4.
  EXPECT_EQ(native_details_text_cell_x(100, 200, 30, true), 162);
  EXPECT_EQ(native_details_text_cell_x(100, 200, 30, false), 108);
  // With the full inset the text would start at 108, beyond the cell's right edge at 104.
  EXPECT_EQ(native_details_text_cell_x(100, 104, 30, false), 104);

  const NativeRect clip{0, 0, 1000, 500};
  EXPECT_EQ(native_details_trailing_space_rect({0, 10, 1000, 34}, 840, clip), (NativeRect{840, 10, 1000, 34}));
  // Only half a point is left of the row here, which yields no rectangle rather than a sliver.
  EXPECT_EQ(native_details_trailing_space_rect({0, 10, 1000, 34}, 999.5f, clip), std::nullopt);
  // The row's bottom at 514 is cut to the clip's 500.
  EXPECT_EQ(native_details_trailing_space_rect({0, 490, 1000, 514}, 840, clip), (NativeRect{840, 490, 1000, 500}));
  // The handle is the last 6 points of the header cell, 100 - 6 = 94. A cell narrower than that is
  // all handle, starting at its own left edge and not at -2.
  EXPECT_EQ(native_details_header_resize_handle_rect({0, 0, 100, 24}), (NativeRect{94, 0, 100, 24}));
  EXPECT_EQ(native_details_header_resize_handle_rect({0, 0, 4, 24}), (NativeRect{0, 0, 4, 24}));
}

// The first flag outranks the second: with both set the click selects a range and does not toggle.
TEST(DetailsRowGeometry, ClickModes) {
  EXPECT_EQ(native_details_click_selection_mode(false, false), NativeSelectionMode::Replace);
  EXPECT_EQ(native_details_click_selection_mode(false, true), NativeSelectionMode::Toggle);
  EXPECT_EQ(native_details_click_selection_mode(true, true), NativeSelectionMode::Range);
}

// The whole extension must match, so ".lnkx" fails, and a folder gets no overlay whatever its
// name. In ".lnk" the leading dot starts a hidden name, not an extension.
TEST(RowIcons, ShortcutOverlayOnlyOnLnkFilesInAnyCase) {
  EXPECT_TRUE(native_row_icon_shows_shortcut_overlay(testing::file_entry("Game.LNK")));
  EXPECT_TRUE(native_row_icon_shows_shortcut_overlay(testing::file_entry("a.lnk")));
  EXPECT_FALSE(native_row_icon_shows_shortcut_overlay(testing::folder_entry("links.lnk")));
  EXPECT_FALSE(native_row_icon_shows_shortcut_overlay(testing::file_entry("a.lnkx")));
  EXPECT_FALSE(native_row_icon_shows_shortcut_overlay(testing::file_entry(".lnk")));
}

}  // namespace
}  // namespace quillmere::native
