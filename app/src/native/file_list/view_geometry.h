#pragma once
// The sizes of the non-details view modes and the arithmetic every view does
// before it draws: the effective text scale, the scaled row metrics, how many
// items fit in a row and on a page, which rows a virtualised view draws, and
// the texts of its frame (group headers, the empty-folder message).
//
// [SECTION] Icon geometry by mode
// [SECTION] Text scale and row metrics
// [SECTION] Columns, rows and page size
// [SECTION] Virtualised rows
// [SECTION] Frame texts

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "native/file_list/file_view_mode.h"
#include "native/navigation/location_kind.h"
#include "native/navigation/sort_and_group_keys.h"
#include "native/theme/text_scale.h"

namespace quillmere::native {

// [SECTION] Icon geometry by mode

// Sizes in points at 100 %; the tiles, icons, gaps and margins grow with the
// text scale (as NativeIconGeometry and the functions given a scale say).
inline constexpr float native_icon_grid_left_margin = 6.0f;
inline constexpr float native_icon_grid_horizontal_gap = 12.0f;
inline constexpr float native_group_spacing = 8.0f;
inline constexpr float native_tiles_view_tile_width = 260.0f;
inline constexpr float native_content_row_min_width = 360.0f;
inline constexpr float native_list_row_min_width = 160.0f;
inline constexpr float native_icon_tile_name_height = 18.0f;
inline constexpr float native_icon_tile_rename_height = 22.0f;
inline constexpr std::size_t native_virtualize_min_entries = 200;

struct NativeIconGeometry {
  float tile_width = 0;
  float tile_height = 0;
  float column_pitch = 0;  // tile width + the 12-point gap
  float icon_square = 0;
  std::uint32_t thumbnail_request_pixels = 0;
  float drawing_ratio = 0;  // icon square / 44, for the built-in fallback drawings
  float thumbnail_corner_radius = 0;
  std::uint32_t preset_column_count = 1;  // written when the window applies the mode
};

// The icon views' own geometry; any other mode gets the icon drawing's
// fallback (96-point square, 64-pixel request, no tile). At a scale (1 to
// 2) every size but the thumbnail's pixels grows by it.
NativeIconGeometry native_icon_geometry(NativeFileViewMode mode, float scale = 1);

// [SECTION] Text scale and row metrics

// The effective text scale is the theme's rule (native_effective_text_scale).

struct NativeRowMetrics {
  float list_row_height = 0;
  float tile_row_height = 0;
  float content_row_height = 0;
  float item_gap = 0;  // between rows and between tile rows in every view
  float scale = 1;     // the text scale they are made for (1 to 2): the icon views' tiles follow it
};

// Base rows 24/64/72 with gap 4 (compact: 22/60/68 and 3); at a scale other
// than 1 each row becomes ceil(base x scale) and the gap the larger of
// ceil(gap x scale) and its base.
NativeRowMetrics native_row_metrics(bool compact, float text_scale);

// [SECTION] Columns, rows and page size

// Icon views: floor((width - 6 + 12) / pitch), at least 1 (1 for a width that
// is not a finite positive number once the margin is taken off); Tiles 2;
// every other mode 1. The sizes at the scale.
std::uint32_t native_view_column_count(NativeFileViewMode mode, float available_width, float scale = 1);

// The vertical distance from one row of the mode to the next.
float native_view_row_pitch(NativeFileViewMode mode, const NativeRowMetrics& metrics);

// floor(visible height / pitch), at least 1; 1 when either is unusable.
std::uint32_t native_rows_per_page(float visible_height, float row_pitch);

struct NativeFileListPageLayout {
  std::uint32_t page_size = 1;     // file_list_page_size
  std::uint32_t column_count = 1;  // file_list_column_count
};

// What a view writes before it draws: icon views rows x columns (saturating),
// Tiles rows x 2, List and Content rows; never 0.
NativeFileListPageLayout native_file_list_page_layout(NativeFileViewMode mode, const NativeRowMetrics& metrics,
                                                      float available_width, float visible_height);

// [SECTION] Virtualised rows

// An ordinary folder's view draws only its visible rows when it is not
// grouped and shows at least 200 entries.
bool native_should_virtualize_file_list(NativeGroupKey group_key, std::size_t entry_count);

// Rows of a virtualised view: icon views ceil(count / columns), Tiles
// ceil(count / 2), List and Content one row per entry.
std::size_t native_virtual_row_count(NativeFileViewMode mode, std::size_t entry_count, std::uint32_t column_count);

// rows x pitch - gap (0 without rows).
float native_virtual_content_height(std::size_t row_count, float row_pitch, float item_gap);

struct NativeVisibleRowRange {
  std::size_t first = 0;
  std::size_t end = 0;  // one past the last drawn row
  bool operator==(const NativeVisibleRowRange&) const = default;
};

// floor(top / pitch) to ceil(bottom / pitch) + 1; an end past the row count is
// pulled back to it and the first row moves back by as many rows (not below 0).
NativeVisibleRowRange native_visible_row_range(float visible_top, float visible_bottom, float row_pitch,
                                               std::size_t row_count);

// The row of an entry in a virtualised view.
std::size_t native_virtual_row_of_entry(NativeFileViewMode mode, std::size_t entry_index, std::uint32_t column_count);

// The vertical offset that puts the row in the middle of the visible height,
// kept within the content.
float native_scroll_offset_centering_row(std::size_t row, float row_pitch, float item_gap, float visible_height,
                                         float content_height);

// [SECTION] Frame texts

// "A - H (12)": the group's label, a space and its entry count in parentheses.
std::string native_group_header_text(std::string_view label, std::size_t entry_count);

// An ordinary folder without entries shows "This folder is empty." (no search
// query once trimmed) or, once its search has ended, "No items match your
// search." (nothing while it runs: results may still come); other locations
// show nothing.
std::optional<std::string> native_empty_view_message(NativeLocationKind location, std::string_view search_query,
                                                     bool search_running = false);

}  // namespace quillmere::native
