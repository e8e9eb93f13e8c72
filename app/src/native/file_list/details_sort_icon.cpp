/*
 * Places and paints the sort chevron in two steps: the first function works out a scaled square
 * from the title's position and measured width, and the second draws three joined points inside
 * whatever square it is given.
 */
#include "native/file_list/details_sort_icon.h"

#include <algorithm>
#include <cmath>

#include "native/theme/ui_scale.h"

namespace quillmere::native {

NativeRect native_details_header_sort_icon_rect(const NativeRect& cell, float title_x, float title_width, float scale) {
  const float side = native_scaled(native_details_sort_icon_side, scale);
  // A title at 10 that is 30.4 wide counts as 31, so at scale 1 the icon starts at 46.
  const float left = title_x + std::ceil(std::max(title_width, 0.0f)) + native_scaled(5, scale);
  const float top = cell.min_y + (cell.height() - side) / 2;
  return {left, top, left + side, top + side};
}

void paint_native_details_sort_icon(ImDrawList& draw, const NativeRect& box, bool descending, ImU32 color,
                                    const NativeRect& clip) {
  // A chevron of 8 by 4 points in the middle of the square.
  const float cx = (box.min_x + box.max_x) / 2;
  const float cy = (box.min_y + box.max_y) / 2;
  const float half_width = box.width() / 3;
  const float half_height = box.height() / 6;
  // Y grows downwards, so adding to the centre makes the tip point down.
  const float tip = descending ? cy + half_height : cy - half_height;
  const float arms = descending ? cy - half_height : cy + half_height;
  const ImVec2 points[] = {{cx - half_width, arms}, {cx, tip}, {cx + half_width, arms}};
  draw.PushClipRect({clip.min_x, clip.min_y}, {clip.max_x, clip.max_y}, true);
  // The stroke grows with the square.
  draw.AddPolyline(points, 3, color, ImDrawFlags_None, 1.5f * box.width() / native_details_sort_icon_side);
  // Pairs with the push above; without it the clip would stay in force for later drawing.
  draw.PopClipRect();
}

}  // namespace quillmere::native
