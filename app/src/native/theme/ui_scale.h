#pragma once
// The window's sizes grow with the text scale: a size given in points at
// 100 % is laid out at that size times the frame's text scale, so rows,
// headers, buttons and icons keep their ratios to the text they hold.
//
//   const float row = native_scaled(22);               // 22 at 100 %, 44 at 200 %
//   { NativeScaledDrawing grow(draw, corner); paint_glyph(draw, corner); }

#include <imgui.h>

namespace quillmere::native {

// The text scale of the frame (1 to 2): the one the theme applied last.
float native_ui_scale();

// `points` at the scale, up to the next whole point; a size at 100 % is
// kept as it is. The scale is clamped to 1 to 2.
float native_scaled(float points, float scale);
// The same at the frame's scale.
float native_scaled(float points);
ImVec2 native_scaled(ImVec2 size);

// What is drawn into the list while the scope lives, drawn at its sizes of
// 100 %, is grown about `origin` by the frame's scale (strokes too): the
// drawn icons keep their shapes at every scale.
class NativeScaledDrawing {
 public:
  NativeScaledDrawing(ImDrawList& draw, ImVec2 origin, float scale = native_ui_scale());
  NativeScaledDrawing(const NativeScaledDrawing&) = delete;
  NativeScaledDrawing& operator=(const NativeScaledDrawing&) = delete;
  ~NativeScaledDrawing();

 private:
  ImDrawList& draw_;
  ImVec2 origin_;
  float scale_;
  int first_vertex_;
};

}  // namespace quillmere::native
