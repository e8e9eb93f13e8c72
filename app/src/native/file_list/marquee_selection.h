#pragma once
// Selecting several items with the mouse: the marquee's state between
// frames and the arithmetic it runs on the recorded layout (row pitch and
// origin, which icon tiles or rows a rectangle hits, the automatic scroll
// near the view's edges, the painted rectangle). Hit tests use only the
// recorded grid and the entries' indices, so rows a virtualised view did
// not draw still count.
//
// [SECTION] State
// [SECTION] Layout measured from the drawn rows
// [SECTION] Hit tests
// [SECTION] Automatic scroll and painting

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "native/theme/focus_indicator.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

// [SECTION] State

struct NativeMarqueePoint {
  float x = 0;
  float y = 0;
  bool operator==(const NativeMarqueePoint&) const = default;
};

// This frame's icon grid, as its first row recorded it.
struct NativeFileListIconGrid {
  std::uint32_t columns = 1;
  float left_x = 0;
  float tile_width = 0;
  float tile_height = 0;
  float pitch = 0;  // tile width + 12
  bool operator==(const NativeFileListIconGrid&) const = default;
};

struct NativeFileListMarqueeState {
  // Where a Shift+drag range selection began.
  std::optional<std::filesystem::path> file_list_mouse_range_anchor;
  // A start armed by a view while drawing (screen points); taken or dropped
  // after the Items view is drawn in the same frame.
  std::optional<NativeMarqueePoint> file_list_marquee_pending_start;
  bool file_list_marquee_active = false;
  // x on screen, y from the top of row 0 of the content, so the rectangle
  // stays on its items while the content scrolls.
  NativeMarqueePoint file_list_marquee_start;
  NativeMarqueePoint file_list_marquee_current;
  // The screen y of every row drawn this frame, in drawing order.
  std::vector<float> file_list_row_tops;
  std::size_t file_list_first_drawn_row = 0;
  std::optional<NativeFileListIconGrid> file_list_icon_grid;
  // The scrolled content's height as the scroll area last reported it.
  float file_list_content_height = 0;
  // An offset the Items view's scroll area takes the next time it is shown.
  std::optional<float> file_list_scroll_request;
};

// [SECTION] Layout measured from the drawn rows

// The difference of the first two row tops, else row height + gap; at least 1.
float native_marquee_row_pitch(std::span<const float> row_tops, float row_height, float item_gap);

// The screen y of the top of row 0: first row top - first drawn row x pitch.
// None without a recorded row.
std::optional<float> native_marquee_row_origin(std::span<const float> row_tops, std::size_t first_drawn_row,
                                               float pitch);

// [SECTION] Hit tests

// The rectangle spanned by two corners, normalised.
NativeRect native_marquee_rect(NativeMarqueePoint a, NativeMarqueePoint b);

// The indices, in order, of the entries whose tiles the rectangle (content
// coordinates: y from row 0) overlaps. Entry i sits in column i mod columns
// and row i div columns; edges that only touch do not count, and the gaps
// between tiles are never hit.
std::vector<std::size_t> native_icon_grid_marquee_hits(const NativeFileListIconGrid& grid, const NativeRect& rect,
                                                       float row_pitch, std::size_t entry_count);

struct NativeIndexRange {
  std::size_t first = 0;
  std::size_t last = 0;  // inclusive
  bool operator==(const NativeIndexRange&) const = default;
};

// Rows: entry i occupies y from i x pitch to (i + 1) x pitch; x is ignored.
// The first and last row the rectangle overlaps, or none.
std::optional<NativeIndexRange> native_row_marquee_hits(const NativeRect& rect, float row_pitch,
                                                        std::size_t entry_count);

// [SECTION] Automatic scroll and painting

// A pointer inside the band (the row height) at the view's top or bottom
// scrolls by its distance into the band, within 0..content - view height.
// None when the pointer is outside the bands or the offset would not move.
std::optional<float> native_marquee_auto_scroll_offset(float pointer_y, float view_top, float view_bottom, float band,
                                                       float scroll_offset, float content_height);

// The painted rectangle's colours: an opaque 1-point outline in the accent
// colour (in high contrast its highlight, the selection's yellow) around a
// fill of the same colour at a quarter of its strength, which shows on
// every theme's background and keeps the items under it readable.
struct NativeMarqueeColors {
  NativeColor fill;
  NativeColor outline;
};
NativeMarqueeColors native_marquee_colors(const NativeWindows11Visuals& visuals, bool high_contrast);

}  // namespace quillmere::native
