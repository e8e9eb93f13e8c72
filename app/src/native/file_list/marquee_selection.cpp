/*
 * Turns a dragged rectangle into the entries it covers, and a pointer near the view's edge into a
 * new scroll offset. Pitch and origin come from the drawn rows, while hits are computed from
 * indexes alone. The hit tests first estimate a range of rows or columns by division, then settle
 * its ends with strict comparisons, so rounding in the division does not decide a hit. Input that
 * cannot be used, such as a pitch of zero, gives no hits.
 */
#include "native/file_list/marquee_selection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillmere::native {
namespace {

// The smallest move of an offset worth a scroll request.
constexpr float kOffsetEpsilon = std::numeric_limits<float>::epsilon();

// A row or column index worked out in doubles (exact enough for 100,000
// rows of a fractional pitch), clamped to 0..count.
std::size_t clamp_index(double value, std::size_t count) {
  // Written as a negated test so that NaN gives 0 as well. Both limits come before the cast, which
  // is undefined for a value that does not fit.
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(count)) return count;
  return static_cast<std::size_t>(value);
}

}  // namespace

float native_marquee_row_pitch(std::span<const float> row_tops, float row_height, float item_gap) {
  float pitch = row_tops.size() >= 2 ? row_tops[1] - row_tops[0] : row_height + item_gap;
  if (!std::isfinite(pitch)) pitch = row_height + item_gap;
  // The lower limit of 1 lets callers divide by the pitch even when two rows report the same top.
  return std::max(pitch, 1.0f);
}

std::optional<float> native_marquee_row_origin(std::span<const float> row_tops, std::size_t first_drawn_row,
                                               float pitch) {
  if (row_tops.empty()) return std::nullopt;
  // With row 100 drawn first at y 40 and a pitch of 22, row 0 would start at 40 - 2,200 = -2,160.
  return static_cast<float>(static_cast<double>(row_tops.front()) -
                            static_cast<double>(first_drawn_row) * static_cast<double>(pitch));
}

NativeRect native_marquee_rect(NativeMarqueePoint a, NativeMarqueePoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::vector<std::size_t> native_icon_grid_marquee_hits(const NativeFileListIconGrid& grid, const NativeRect& rect,
                                                       float row_pitch, std::size_t entry_count) {
  std::vector<std::size_t> hits;
  if (!(row_pitch > 0) || grid.columns == 0 || !(grid.tile_width > 0) || !(grid.tile_height > 0) ||
      !(grid.pitch > 0) || entry_count == 0) {
    return hits;
  }
  const std::size_t columns = grid.columns;
  // Rounds up so that a partly filled last row counts: 10 entries in 4 columns make 3 rows.
  const std::size_t rows = (entry_count + columns - 1) / columns;
  // Candidate rows and columns from the rectangle, each then checked with
  // the strict overlap rule.
  const double p = row_pitch;
  // The tile height is taken off because a tile starting above the rectangle may still reach into
  // it. The estimate can be a row early: with tiles of 100, a pitch of 112 and min_y 230 it gives
  // row 1, which ends at 212 and is dropped below.
  const std::size_t first_row = clamp_index(std::floor((rect.min_y - grid.tile_height) / p), rows);
  const std::size_t end_row = clamp_index(std::floor(rect.max_y / p) + 1, rows);
  // The rectangle's x is on screen, so the grid's left edge is taken off; its y already counts
  // from row 0.
  const double x0 = static_cast<double>(rect.min_x) - grid.left_x;
  const double x1 = static_cast<double>(rect.max_x) - grid.left_x;
  const std::size_t first_column = clamp_index(std::floor((x0 - grid.tile_width) / grid.pitch), columns);
  const std::size_t end_column = clamp_index(std::floor(x1 / grid.pitch) + 1, columns);
  for (std::size_t row = first_row; row < end_row; ++row) {
    const double top = static_cast<double>(row) * p;
    const double bottom = top + grid.tile_height;
    if (!(rect.min_y < bottom && rect.max_y > top)) continue;
    for (std::size_t column = first_column; column < end_column; ++column) {
      const std::size_t index = row * columns + column;
      // Only the last row can run past the entries, and its later columns would too.
      if (index >= entry_count) break;
      const double left = static_cast<double>(column) * grid.pitch;
      const double right = left + grid.tile_width;
      if (x0 < right && x1 > left) hits.push_back(index);
    }
  }
  return hits;
}

std::optional<NativeIndexRange> native_row_marquee_hits(const NativeRect& rect, float row_pitch,
                                                        std::size_t entry_count) {
  if (!(row_pitch > 0) || entry_count == 0) return std::nullopt;
  const double p = row_pitch;
  // Row i is hit when i x p < bottom and (i + 1) x p > top.
  std::size_t first = clamp_index(std::floor(rect.min_y / p), entry_count);
  while (first < entry_count && !((static_cast<double>(first) + 1) * p > rect.min_y)) ++first;
  while (first > 0 && (static_cast<double>(first)) * p > rect.min_y) --first;
  // A rectangle wholly above or below the rows ends here, as does one that only touches the first
  // row's top.
  if (first >= entry_count || !(static_cast<double>(first) * p < rect.max_y)) return std::nullopt;
  // The rounded-up quotient is an end one past the last row, hence the step back. With a pitch of
  // 20, a rectangle from 30 to 60 gives first 1 and last 2; row 3 starts at 60 and only touches
  // it. The two loops correct a quotient that rounding has put off by a row.
  std::size_t last = clamp_index(std::ceil(rect.max_y / p), entry_count);
  if (last > 0) --last;
  while (last > first && !(static_cast<double>(last) * p < rect.max_y)) --last;
  while (last + 1 < entry_count && static_cast<double>(last + 1) * p < rect.max_y) ++last;
  return NativeIndexRange{first, last};
}

std::optional<float> native_marquee_auto_scroll_offset(float pointer_y, float view_top, float view_bottom, float band,
                                                       float scroll_offset, float content_height) {
  float delta = 0;
  // Gives a negative distance at the top and a positive one at the bottom, growing further once
  // the pointer leaves the view. With a view from 100 to 500 and a band of 20, a pointer at 490
  // scrolls by 10. Where the bands overlap in a low view, the top one wins.
  if (pointer_y < view_top + band) {
    delta = pointer_y - (view_top + band);
  } else if (pointer_y > view_bottom - band) {
    delta = pointer_y - (view_bottom - band);
  }
  if (delta == 0 || !std::isfinite(delta)) return std::nullopt;
  // Content shorter than the view gives a limit of 0, which also keeps the clamp's upper bound
  // from falling below its lower one.
  const float limit = std::max(content_height - (view_bottom - view_top), 0.0f);
  const float offset = std::clamp(scroll_offset + delta, 0.0f, limit);
  if (!(std::abs(offset - scroll_offset) > kOffsetEpsilon)) return std::nullopt;
  return offset;
}

NativeMarqueeColors native_marquee_colors(const NativeWindows11Visuals& visuals, bool high_contrast) {
  NativeColor outline = high_contrast ? visuals.selection_background : native_accent_color;
  outline.a = 255;
  NativeColor fill = outline;
  fill.a = 64;
  return {fill, outline};
}

}  // namespace quillmere::native
