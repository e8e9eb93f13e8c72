#pragma once
// What the item views draw that is not a widget: the colours and label of a
// kind's fallback picture, the hovered row fill, and the rectangle a texture
// takes in a square.

#include "model/file_kind.h"
#include "native/theme/focus_indicator.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

struct NativeItemKindVisual {
  const char* label;  // a fixed text ("DIR", "IMG", ...), never translated
  NativeColor fill;
  NativeColor accent;  // outline, lines and the tint of the built-in icon
  NativeColor label_color;
};

NativeItemKindVisual native_item_kind_visual(FileKind kind);

// The hovered row of the List view: light (220, 220, 220), dark and high
// contrast (70, 70, 70).
NativeColor native_hovered_row_fill(const NativeWindows11Visuals& visuals);

// A texture of the given pixel size fitted into the square, centred, each
// corner on the physical pixel grid.
NativeRect native_fit_texture_in_square(const NativeRect& square, float width, float height, float pixels_per_point);

// The kind's picture when no texture serves, in points from the square's
// top-left corner: a folder's tab and body, or a page with its fold.
struct NativeFallbackDrawing {
  bool folder = false;
  NativeRect tab;   // folder only
  NativeRect body;  // the folder's body or the page
  float tab_radius = 0;
  float body_radius = 0;
  float label_size = 0;
};

NativeFallbackDrawing native_item_fallback_drawing(bool folder, float x0, float y0, float square);

}  // namespace quillmere::native
