#pragma once
// The Details view's sizes and the arithmetic of its header and rows, as
// pure functions: the scaled row metrics with one pitch (row + gap) for the
// grid and the virtualised rows alike, the name cell's parts, where a text
// cell's text goes, the empty area right of the cells, the header cell's
// resize handle and title, and the click's selection mode.

#include <cstdint>
#include <optional>

#include "native/app_state/selection_mode.h"
#include "native/theme/focus_indicator.h"

namespace quillmere::native {

struct NativeDetailsRowMetrics {
  float row_height = 24;
  float gap = 4;
  float text_cell_height = 21;
  // One row to the next, in the grid and in the virtualised rows alike.
  float pitch() const { return row_height + gap; }
};
// 24/4/21 points (compact 22/3/20); at a scale other than 1 (clamped to 1-2,
// 1 when not finite) each height becomes ceil(height x scale) and the gap
// max(ceil(gap x scale), gap).
NativeDetailsRowMetrics native_details_row_metrics(bool compact, float text_scale);

// At 100 %: the header and the name cell's parts grow with the text scale
// (the functions' `scale`, 1 to 2).
inline constexpr float native_details_header_height = 24;
inline constexpr std::size_t native_details_virtualize_min_entries = 200;

// The room the check box and the icon take before the name: 52 with check boxes, else 28.
float native_details_name_offset(bool item_check_boxes, float scale = 1);
// max(name column width - that offset, 80): the name button and the rename field.
float native_details_name_button_width(float name_column_width, bool item_check_boxes, float scale = 1);

// A row is as wide as its columns, and never narrower than what is visible.
float native_details_row_width(float columns_width, float left, float clip_right);

// Where a text cell's text starts: 8 points in (less in a narrower cell);
// the Size cell's text ends that far from the right edge instead.
float native_details_text_cell_x(float cell_left, float cell_right, float text_width, bool right_aligned,
                                 float scale = 1);

// The empty area right of the cells, inside the row and the clip; none when
// it is 1 point wide or less, or has no height.
std::optional<NativeRect> native_details_trailing_space_rect(const NativeRect& row, float cells_right,
                                                            const NativeRect& clip);

// The header cell's resize handle: its rightmost min(width, 6) points.
NativeRect native_details_header_resize_handle_rect(const NativeRect& cell, float scale = 1);
// Where the title starts: 8 points in, never past the right edge.
float native_details_header_title_x(const NativeRect& cell, float scale = 1);

// Range with Shift, else Toggle with either command key, else Replace.
NativeSelectionMode native_details_click_selection_mode(bool shift, bool command);

}  // namespace quillmere::native
