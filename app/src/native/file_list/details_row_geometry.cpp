/*
 * Computes sizes and positions for the header and rows from plain numbers, keeping no state.
 * Lengths pass through the scale helper, and insets are capped by the cell's width, so a narrow or
 * even inverted cell yields no negative inset.
 */
#include "native/file_list/details_row_geometry.h"

#include <algorithm>
#include <cmath>

#include "native/theme/text_scale.h"
#include "native/theme/ui_scale.h"

namespace quillmere::native {

NativeDetailsRowMetrics native_details_row_metrics(bool compact, float text_scale) {
  NativeDetailsRowMetrics metrics = compact ? NativeDetailsRowMetrics{22, 3, 20} : NativeDetailsRowMetrics{24, 4, 21};
  const float scale = native_clamp_text_scale(text_scale);
  if (std::fabs(scale - 1.0f) < 0x1p-23f) return metrics;
  // Rounding up keeps whole points: at 1.25 the normal 24/4/21 becomes 30/5/27, a pitch of 35.
  metrics.row_height = std::ceil(metrics.row_height * scale);
  metrics.text_cell_height = std::ceil(metrics.text_cell_height * scale);
  metrics.gap = std::max(std::ceil(metrics.gap * scale), metrics.gap);
  return metrics;
}

float native_details_name_offset(bool item_check_boxes, float scale) {
  return native_scaled(item_check_boxes ? 52.0f : 28.0f, scale);
}

float native_details_name_button_width(float name_column_width, bool item_check_boxes, float scale) {
  // At scale 1 without check boxes a 200-point column leaves 172; a 100-point one would leave 72,
  // so the minimum of 80 applies.
  return std::max(name_column_width - native_details_name_offset(item_check_boxes, scale), native_scaled(80, scale));
}

float native_details_row_width(float columns_width, float left, float clip_right) {
  // With left at -50 and the clip ending at 600, columns 500 wide still give a row of 650.
  return std::max({columns_width, clip_right - left, 0.0f});
}

float native_details_text_cell_x(float cell_left, float cell_right, float text_width, bool right_aligned, float scale) {
  const float inset = std::min(std::max(cell_right - cell_left, 0.0f), native_scaled(8, scale));
  // A cell from 100 to 180 with text 30 wide puts the text at 142, ending 8 points before the edge
  // at scale 1.
  if (right_aligned) return std::max(cell_right - inset, cell_left) - text_width;
  return std::min(cell_left + inset, cell_right);
}

std::optional<NativeRect> native_details_trailing_space_rect(const NativeRect& row, float cells_right,
                                                            const NativeRect& clip) {
  NativeRect rect{.min_x = std::max(std::min(cells_right, row.max_x), clip.min_x),
                  .min_y = std::max(row.min_y, clip.min_y),
                  .max_x = std::min(row.max_x, clip.max_x),
                  .max_y = std::min(row.max_y, clip.max_y)};
  // A row and clip that do not overlap give negative extents, which this test also turns into no
  // rectangle.
  if (rect.width() <= 1 || rect.height() <= 0) return std::nullopt;
  return rect;
}

NativeRect native_details_header_resize_handle_rect(const NativeRect& cell, float scale) {
  const float width = std::min(std::max(cell.width(), 0.0f), native_scaled(6, scale));
  return {.min_x = cell.max_x - width, .min_y = cell.min_y, .max_x = cell.max_x, .max_y = cell.max_y};
}

float native_details_header_title_x(const NativeRect& cell, float scale) {
  return std::min(cell.min_x + std::min(std::max(cell.width(), 0.0f), native_scaled(8, scale)), cell.max_x);
}

NativeSelectionMode native_details_click_selection_mode(bool shift, bool command) {
  // Shift is tested first, so it wins when both keys are held.
  if (shift) return NativeSelectionMode::Range;
  if (command) return NativeSelectionMode::Toggle;
  return NativeSelectionMode::Replace;
}

}  // namespace quillmere::native
