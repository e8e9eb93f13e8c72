/*
 * Converts sizes meant for 100 % to a text scale, either by computing a length or by moving
 * vertices already written to a draw list.
 */
#include "native/theme/ui_scale.h"

#include <cmath>

#include "native/theme/text_scale.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

float native_ui_scale() { return native_clamp_text_scale(native_current_effective_text_scale()); }

float native_scaled(float points, float scale) {
  const float s = native_clamp_text_scale(scale);
  // 13 at 1.25 is 16.25 and is raised to 17.
  if (s == 1.0f) return points;
  // 24 x 1.5 is 36, not 37 after a rounding error.
  return std::ceil(points * s - 1e-3f);
}

float native_scaled(float points) { return native_scaled(points, native_ui_scale()); }

ImVec2 native_scaled(ImVec2 size) { return ImVec2(native_scaled(size.x), native_scaled(size.y)); }

NativeScaledDrawing::NativeScaledDrawing(ImDrawList& draw, ImVec2 origin, float scale)
    : draw_(draw), origin_(origin), scale_(native_clamp_text_scale(scale)), first_vertex_(draw.VtxBuffer.Size) {}

NativeScaledDrawing::~NativeScaledDrawing() {
  if (scale_ == 1.0f) return;
  // Starts from an index, not a pointer, because the vertex buffer may move as it grows. At scale
  // 2 a vertex 3 right of the origin ends 6 right of it.
  for (int i = first_vertex_; i < draw_.VtxBuffer.Size; ++i) {
    ImVec2& pos = draw_.VtxBuffer[i].pos;
    pos = ImVec2(origin_.x + (pos.x - origin_.x) * scale_, origin_.y + (pos.y - origin_.y) * scale_);
  }
}

}  // namespace quillmere::native
