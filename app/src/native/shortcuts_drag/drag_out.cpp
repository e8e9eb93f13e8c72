/*
 * Builds the picture of an outgoing drag: a transparent square canvas is sized from the scale, the
 * stacked icons and the room for a count, then the icons are blended onto it in order, so later
 * ones cover earlier ones. The count is handed back as text and is not painted into the pixels
 * here.
 */
#include "native/shortcuts_drag/drag_out.h"

#include <algorithm>
#include <cmath>

namespace quillmere::native {
namespace {

constexpr float icon_points = 32;
constexpr float step_points = 6;
constexpr float pointer_points = 36;
constexpr float badge_room_points = 10;

// `icon` over what the canvas holds at (left, top), both unpremultiplied.
void paint_over(NativeColorImage& canvas, const NativeColorImage& icon, int left, int top) {
  for (std::uint32_t y = 0; y < icon.height; ++y) {
    for (std::uint32_t x = 0; x < icon.width; ++x) {
      const int cx = left + static_cast<int>(x);
      const int cy = top + static_cast<int>(y);
      // Clips to the canvas, which also covers the negative left or top that an icon larger than
      // its cell can get.
      if (cx < 0 || cy < 0 || cx >= static_cast<int>(canvas.width) || cy >= static_cast<int>(canvas.height)) continue;
      const std::uint8_t* from = icon.rgba.data() + (static_cast<std::size_t>(y) * icon.width + x) * 4;
      std::uint8_t* to = canvas.rgba.data() + (static_cast<std::size_t>(cy) * canvas.width + cx) * 4;
      const float a_from = from[3] / 255.0f;
      const float a_to = to[3] / 255.0f;
      const float a_out = a_from + a_to * (1 - a_from);
      // Two fully transparent pixels have no colour to mix, and the division below would be by
      // zero.
      if (a_out <= 0) continue;
      for (int c = 0; c < 3; ++c) {
        // Each colour is weighted by its alpha and divided by the resulting alpha, since the
        // canvas stays unpremultiplied: 200 at alpha 0.5 over an opaque 100 gives 150.
        const float value = (from[c] * a_from + to[c] * a_to * (1 - a_from)) / a_out;
        to[c] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f)));
      }
      to[3] = static_cast<std::uint8_t>(std::lround(a_out * 255));
    }
  }
}

}  // namespace

NativeDragOutPicture native_drag_out_picture(const std::vector<NativeColorImage>& icons, std::size_t item_count,
                                             float scale) {
  NativeDragOutPicture picture;
  scale = std::max(scale, 0.25f);
  const std::size_t stacked = std::min(icons.size(), native_drag_out_stacked_icons);
  const int cell = static_cast<int>(std::lround(icon_points * scale));
  const int step = static_cast<int>(std::lround(step_points * scale));
  const int room = item_count > 1 ? static_cast<int>(std::lround(badge_room_points * scale)) : 0;
  // At scale 2 with three icons and five items, cell is 64, step 12 and room 20, so span is 88 and
  // the canvas 108 square. Without icons one empty cell remains.
  const int span = cell + step * static_cast<int>(stacked > 0 ? stacked - 1 : 0);
  picture.image.width = static_cast<std::uint32_t>(span + room);
  picture.image.height = static_cast<std::uint32_t>(span + room);
  picture.image.rgba.assign(picture.image.pixel_count() * 4, 0);
  for (std::size_t i = 0; i < stacked; ++i) {
    const NativeColorImage& icon = icons[i];
    // paint_over indexes by width and height alone, so an icon whose bytes do not match them is
    // left out; its step in the stack stays empty.
    if (icon.rgba.size() != icon.pixel_count() * 4) continue;
    // A smaller icon sits in the middle of its 32-point cell.
    const int left = static_cast<int>(i) * step + (cell - static_cast<int>(icon.width)) / 2;
    const int top = room + static_cast<int>(i) * step + (cell - static_cast<int>(icon.height)) / 2;
    paint_over(picture.image, icon, left, top);
  }
  // Measured from the first icon's cell, which starts `room` below the canvas top: (72, 92) at
  // scale 2 with a count.
  picture.hot_x = static_cast<int>(std::lround(pointer_points * scale));
  picture.hot_y = room + picture.hot_x;
  if (item_count > 1) picture.badge = std::to_string(item_count);
  return picture;
}

}  // namespace quillmere::native
