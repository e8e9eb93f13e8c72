/*
 * Does the arithmetic of the file list's views: tile sizes, columns and row pitch from the view
 * mode and scale, then page sizes, the visible rows and the scroll offset that centres a row. The
 * functions keep no state and feed each other: row metrics give the pitch, and pitch and column
 * count give the page layout. Column and page counts are at least one, so a degenerate size still
 * gives a usable layout. The group header text and the message for an empty view are made here
 * too.
 */
#include "native/file_list/view_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"
#include "text/unicode_text.h"

namespace quillmere::native {
namespace {

constexpr float icon_reference_square = 44.0f;
constexpr float scale_epsilon = 1.0f / 8388608.0f;  // 2^-23

// Lengths are scaled here, while the pixel size and the column count pass through unchanged. The
// ratio follows the scaled square: 96 points at 100 % give 96 / 44, about 2.18.
NativeIconGeometry icon_tile(float width, float height, float square, std::uint32_t pixels, float radius,
                             std::uint32_t columns, float scale) {
  const auto at = [scale](float points) { return native_scaled(points, scale); };
  return {at(width),  at(height), at(width) + at(native_icon_grid_horizontal_gap),
          at(square), pixels,     at(square) / icon_reference_square,
          at(radius), columns};
}

std::uint32_t saturating_product(std::uint32_t a, std::uint32_t b) {
  // Two 32-bit factors cannot overflow 64 bits, so the limit is tested on the exact product.
  const std::uint64_t product = std::uint64_t{a} * b;
  return product > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                              : static_cast<std::uint32_t>(product);
}

// floor of a finite non-negative value, saturated to the unsigned range.
std::uint32_t saturating_floor(double value) {
  // Written as a negation so that NaN gives 0 too.
  if (!(value >= 0)) return 0;
  const double floored = std::floor(value);
  // Compared before the cast, because casting a double outside the target's range is undefined.
  // Infinity ends at the maximum as well.
  return floored >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
             ? std::numeric_limits<std::uint32_t>::max()
             : static_cast<std::uint32_t>(floored);
}

}  // namespace

NativeIconGeometry native_icon_geometry(NativeFileViewMode mode, float scale) {
  switch (mode) {
    case NativeFileViewMode::SmallIcons: return icon_tile(96, 78, 32, 48, 3, 5, scale);
    case NativeFileViewMode::MediumIcons: return icon_tile(124, 108, 64, 128, 4, 4, scale);
    case NativeFileViewMode::LargeIcons: return icon_tile(144, 128, 96, 128, 5, 4, scale);
    case NativeFileViewMode::ExtraLargeIcons: return icon_tile(200, 180, 160, 256, 6, 3, scale);
    case NativeFileViewMode::Tiles: {
      NativeIconGeometry geometry = icon_tile(0, 0, 96, 64, 5, 1, scale);
      // With a width of zero icon_tile would leave the gap alone as the pitch.
      geometry.column_pitch = 0;
      return geometry;
    }
    case NativeFileViewMode::Details:
    case NativeFileViewMode::List:
    case NativeFileViewMode::Content: break;
  }
  // Details, List and Content share one geometry, which differs from that of Tiles only in its
  // radius of 4.
  NativeIconGeometry geometry = icon_tile(0, 0, 96, 64, 4, 1, scale);
  geometry.column_pitch = 0;
  return geometry;
}

NativeRowMetrics native_row_metrics(bool compact, float text_scale) {
  NativeRowMetrics base = compact ? NativeRowMetrics{22, 60, 68, 3} : NativeRowMetrics{24, 64, 72, 4};
  // The negated test sends NaN to the base sizes as well, and an infinite scale follows it. A
  // scale within 2^-23 of 1 counts as 1.
  if (!(std::abs(text_scale - 1.0f) >= scale_epsilon) || !std::isfinite(text_scale)) return base;
  const auto scaled = [text_scale](float value) { return std::ceil(value * text_scale); };
  // Rounded up to whole points: at 1.25 a compact row of 22 becomes 27.5 and then 28, and its gap
  // of 3 becomes 4. A scale below 1 never shrinks the gap under its base.
  return {scaled(base.list_row_height), scaled(base.tile_row_height), scaled(base.content_row_height),
          std::max(scaled(base.item_gap), base.item_gap), native_clamp_text_scale(text_scale)};
}

std::uint32_t native_view_column_count(NativeFileViewMode mode, float available_width, float scale) {
  if (mode == NativeFileViewMode::Tiles) return 2;
  if (!mode.is_icon_view()) return 1;
  const float width = available_width - native_scaled(native_icon_grid_left_margin, scale);
  if (!std::isfinite(width) || width <= 0) return 1;
  const double pitch = native_icon_geometry(mode, scale).column_pitch;
  const double gap = native_scaled(native_icon_grid_horizontal_gap, scale);
  // The last tile of a row needs no gap after it: three medium tiles at 100 % take 3 x 124 points
  // and two gaps. Adding one gap to the width makes that exactly three pitches, so the third tile
  // still counts.
  return std::max<std::uint32_t>(1, saturating_floor((double{width} + gap) / pitch));
}

float native_view_row_pitch(NativeFileViewMode mode, const NativeRowMetrics& metrics) {
  switch (mode) {
    case NativeFileViewMode::SmallIcons:
    case NativeFileViewMode::MediumIcons:
    case NativeFileViewMode::LargeIcons:
    case NativeFileViewMode::ExtraLargeIcons:
      // Icon tiles are scaled here from the metrics' scale; the row heights used by the other
      // modes were already scaled in native_row_metrics.
      return native_icon_geometry(mode, metrics.scale).tile_height + metrics.item_gap;
    case NativeFileViewMode::Tiles: return metrics.tile_row_height + metrics.item_gap;
    case NativeFileViewMode::Content: return metrics.content_row_height + metrics.item_gap;
    case NativeFileViewMode::List:
    case NativeFileViewMode::Details: break;
  }
  return metrics.list_row_height + metrics.item_gap;
}

std::uint32_t native_rows_per_page(float visible_height, float row_pitch) {
  if (!std::isfinite(visible_height) || !std::isfinite(row_pitch) || row_pitch <= 0) return 1;
  // Only whole rows count: 100 points at a pitch of 28 hold 3.57 rows, so 3. A view lower than one
  // row still gives 1, so that a page always moves.
  return std::max<std::uint32_t>(1, saturating_floor(double{visible_height} / row_pitch));
}

NativeFileListPageLayout native_file_list_page_layout(NativeFileViewMode mode, const NativeRowMetrics& metrics,
                                                      float available_width, float visible_height) {
  const std::uint32_t columns = native_view_column_count(mode, available_width, metrics.scale);
  const std::uint32_t rows = native_rows_per_page(visible_height, native_view_row_pitch(mode, metrics));
  return {std::max<std::uint32_t>(1, saturating_product(rows, columns)), columns};
}

bool native_should_virtualize_file_list(NativeGroupKey group_key, std::size_t entry_count) {
  // The row functions below place entries in one unbroken run of equal rows, so only an ungrouped
  // list qualifies.
  return group_key == NativeGroupKey::None && entry_count >= native_virtualize_min_entries;
}

std::size_t native_virtual_row_count(NativeFileViewMode mode, std::size_t entry_count, std::uint32_t column_count) {
  std::size_t columns = 1;
  if (mode == NativeFileViewMode::Tiles) columns = 2;
  if (mode.is_icon_view()) columns = std::max<std::uint32_t>(1, column_count);
  // Rounds up without adding to the count first, which could overflow: 10 entries in 4 columns
  // give 2 full rows and 1 more.
  return entry_count / columns + (entry_count % columns != 0 ? 1 : 0);
}

// Needs the column count given to native_virtual_row_count, or the row may lie outside the list.
// Entry 9 in 4 columns is in row 2, the last of three.
std::size_t native_virtual_row_of_entry(NativeFileViewMode mode, std::size_t entry_index, std::uint32_t column_count) {
  if (mode == NativeFileViewMode::Tiles) return entry_index / 2;
  if (mode.is_icon_view()) return entry_index / std::max<std::uint32_t>(1, column_count);
  return entry_index;
}

float native_virtual_content_height(std::size_t row_count, float row_pitch, float item_gap) {
  if (row_count == 0) return 0;
  // No gap follows the last row: 3 rows at a pitch of 28 with a gap of 4 are 80 points high.
  return std::max(0.0f, static_cast<float>(row_count) * row_pitch - item_gap);
}

NativeVisibleRowRange native_visible_row_range(float visible_top, float visible_bottom, float row_pitch,
                                               std::size_t row_count) {
  if (row_count == 0 || !std::isfinite(row_pitch) || row_pitch <= 0) return {0, 0};
  const auto row_at = [row_pitch](double offset, bool up) -> std::size_t {
    // Covers NaN as well as offsets above the list.
    if (!(offset > 0)) return 0;
    const double rows = up ? std::ceil(offset / row_pitch) : std::floor(offset / row_pitch);
    // Capped before the cast, since a huge offset would not fit the integer.
    return rows >= 1e15 ? static_cast<std::size_t>(1e15) : static_cast<std::size_t>(rows);
  };
  std::size_t first = row_at(visible_top, false);
  // The end is exclusive and takes in one row beyond the visible ones. At a pitch of 28, offsets
  // 100 to 300 give rows 3 up to 12.
  std::size_t end = row_at(visible_bottom, true) + 1;
  // Near the end of the list the range slides up and keeps its length where it can: in a list of
  // 10 rows, 3 to 12 becomes 1 to 10.
  if (end > row_count) {
    const std::size_t overshoot = end - row_count;
    end = row_count;
    first = first > overshoot ? first - overshoot : 0;
  }
  return {std::min(first, end), end};
}

float native_scroll_offset_centering_row(std::size_t row, float row_pitch, float item_gap, float visible_height,
                                         float content_height) {
  const float row_height = std::max(0.0f, row_pitch - item_gap);
  // The row's middle less half the view: row 10 at a pitch of 28 with a gap of 4, in a view of
  // 200, gives 280 + 12 - 100 = 192. Row 0 gives -88, which the clamp turns into 0.
  const float wanted = static_cast<float>(row) * row_pitch + row_height / 2 - visible_height / 2;
  // Never below zero, because std::clamp needs its lower bound not to exceed the upper one, also
  // when the content is shorter than the view.
  const float limit = std::max(0.0f, content_height - visible_height);
  if (!std::isfinite(wanted)) return 0;
  return std::clamp(wanted, 0.0f, limit);
}

std::string native_group_header_text(std::string_view label, std::size_t entry_count) {
  return std::string(label) + " (" + std::to_string(entry_count) + ")";
}

std::optional<std::string> native_empty_view_message(NativeLocationKind location, std::string_view search_query,
                                                     bool search_running) {
  if (location != NativeLocationKind::Folder) return std::nullopt;
  // A query of spaces alone counts as no search.
  if (trim_unicode_whitespace(search_query).empty()) return native_text("status.empty_folder");
  // While the search runs, results may still come, so nothing is said yet.
  if (search_running) return std::nullopt;
  return native_text("status.no_search_results");
}

}  // namespace quillmere::native
