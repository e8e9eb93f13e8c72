/*
 * Computes colours and rectangles for drawing items and leaves the painting to the caller. One
 * part picks fixed colours by file kind or theme, another fits a texture into a square, and the
 * last lays out a folder or page shape for a given square. The functions share no state and depend
 * only on their arguments.
 */
#include "native/file_list/item_visuals.h"

#include <algorithm>
#include <cmath>

namespace quillmere::native {

NativeItemKindVisual native_item_kind_visual(FileKind kind) {
  switch (kind) {
    case FileKind::Folder: return {"DIR", {255, 213, 96, 255}, {155, 111, 14, 255}, {92, 65, 4, 255}};
    case FileKind::Image: return {"IMG", {116, 192, 252, 255}, {24, 100, 171, 255}, {8, 48, 82, 255}};
    case FileKind::Document: return {"DOC", {245, 247, 250, 255}, {86, 97, 110, 255}, {42, 48, 56, 255}};
    case FileKind::SourceCode: return {"{}", {208, 235, 255, 255}, {28, 126, 214, 255}, {12, 74, 130, 255}};
    case FileKind::Archive: return {"ZIP", {222, 226, 230, 255}, {73, 80, 87, 255}, {33, 37, 41, 255}};
    case FileKind::Other: break;
  }
  return {"FILE", {241, 243, 245, 255}, {108, 117, 125, 255}, {52, 58, 64, 255}};
}

// An opaque yellow selection background selects the dark fill even when dark_mode is off.
NativeColor native_hovered_row_fill(const NativeWindows11Visuals& visuals) {
  return visuals.dark_mode || visuals.selection_background == NativeColor{255, 255, 0, 255}
             ? NativeColor{70, 70, 70, 255}
             : NativeColor{220, 220, 220, 255};
}

NativeRect native_fit_texture_in_square(const NativeRect& square, float width, float height, float pixels_per_point) {
  const float side = std::min(square.width(), square.height());
  // Scales up as well as down until the longer side fills the square: 200 x 100 in a side of 50
  // becomes 50 x 25. The floor of 1 prevents a division by zero.
  const float scale = side / std::max(std::max(width, height), 1.0f);
  const float cx = (square.min_x + square.max_x) / 2;
  const float cy = (square.min_y + square.max_y) / 2;
  // The value is a divisor in snap, so zero, negative and non-finite input falls back to 1.
  const float ppp = pixels_per_point > 0 && std::isfinite(pixels_per_point) ? pixels_per_point : 1.0f;
  // Moves an edge to the nearest physical pixel: at 1.5 pixels per point, 10.3 becomes 10.
  const auto snap = [ppp](float value) { return std::round(value * ppp) / ppp; };
  const float w = width * scale;
  const float h = height * scale;
  return {snap(cx - w / 2), snap(cy - h / 2), snap(cx + w / 2), snap(cy + h / 2)};
}

NativeFallbackDrawing native_item_fallback_drawing(bool folder, float x0, float y0, float square) {
  // Offsets are in units of a 44-unit square. With a square of 44 at the origin, the tab spans 4,6
  // to 22,16 and the folder body 2,13 to 42,40, so the body overlaps the tab by 3 and no gap
  // shows.
  const float r = square / 44.0f;
  const auto radius = [](float value) { return std::min(std::round(value), 255.0f); };
  NativeFallbackDrawing drawing;
  drawing.folder = folder;
  drawing.label_size = std::clamp(0.27f * square, 8.0f, 14.0f);
  if (folder) {
    drawing.tab = {x0 + 4 * r, y0 + 6 * r, x0 + 4 * r + 18 * r, y0 + 6 * r + 10 * r};
    drawing.tab_radius = radius(std::max(3 * r, 2.0f));
    const float left = x0 + 2 * r;
    const float top = y0 + 13 * r;
    // Width and height stay at least 8, so in a very small square the body may reach past its
    // edge.
    drawing.body = {left, top, left + std::max(square - 4 * r, 8.0f), top + std::max(square - 17 * r, 8.0f)};
    drawing.body_radius = radius(std::max(4 * r, 2.0f));
  } else {
    // A page has no tab, so the tab fields keep their initial values and the folder flag tells the
    // caller to skip them.
    const float left = x0 + 6 * r;
    const float top = y0 + 3 * r;
    drawing.body = {left, top, left + std::max(square - 12 * r, 8.0f), top + std::max(square - 6 * r, 8.0f)};
    drawing.body_radius = radius(std::max(3 * r, 2.0f));
  }
  return drawing;
}

}  // namespace quillmere::native
