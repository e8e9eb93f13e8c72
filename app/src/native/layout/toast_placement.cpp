/*
 * Works out the toast rectangles from the band's height and the content's width. The preferred
 * width is clamped between the scaled limits first and cut to the available room last, so in a
 * narrow window the room wins over the least width.
 */
#include "native/layout/toast_placement.h"

#include <algorithm>

#include "native/theme/ui_scale.h"

namespace quillmere::native {

NativeToastRects native_toast_rects(const NativeRect& band, float content_left, float content_right, bool both,
                                    float scale) {
  const float inset = native_scaled(2, scale);
  const float top = band.min_y + inset;
  const float bottom = std::max(band.max_y - inset, top + 1);
  const float content_width = std::max(content_right - content_left, 0.0f);
  const float centre = content_left + content_width / 2;
  const float margins = native_scaled(32, scale);
  const float least = native_scaled(120, scale);
  const float most = native_scaled(520, scale);
  const float gap = native_scaled(8, scale);
  NativeToastRects rects;
  if (!both) {
    // Never wider than the content, however narrow the window.
    const float width = std::min(std::clamp(content_width - margins, least, most), content_width);
    rects.status = {centre - width / 2, top, centre + width / 2, bottom};
    // A lone toast of either kind gets the same place.
    rects.activity = rects.status;
    return rects;
  }
  const float room = std::max(content_width - gap, 0.0f) / 2;
  // At scale 1, content from 0 to 1000 gives a width of 480: status 16 to 496, activity 504 to
  // 984.
  const float width = std::min(std::clamp((content_width - margins - gap) / 2, least, most), room);
  rects.status = {centre - gap / 2 - width, top, centre - gap / 2, bottom};
  rects.activity = {centre + gap / 2, top, centre + gap / 2 + width, bottom};
  return rects;
}

}  // namespace quillmere::native
