/*
 * Paints the drop marks with the toolkit's draw list. The internal-drag feedback combines the
 * window's drag state, the toolkit's payload and the pointer position before it draws the shared
 * accepting mark; the other two painters draw unconditionally, so their callers decide when a mark
 * is due.
 */
#include "native/shortcuts_drag/drop_target_marks.h"

#include "native/shortcuts_drag/drag_drop_rules.h"

namespace quillmere::native {

namespace {

constexpr ImU32 kAcceptingFill = IM_COL32(0, 120, 215, 28);
constexpr ImU32 kAcceptingOutline = IM_COL32(0, 120, 215, 255);
constexpr ImU32 kRefusingFill = IM_COL32(196, 43, 28, 18);
constexpr ImU32 kRefusingOutline = IM_COL32(196, 43, 28, 255);
// The premultiplied (0, 13, 24, 28), given as the toolkit blends it.
constexpr ImU32 kNavigationOutsideFill = IM_COL32(0, 118, 219, 28);

}  // namespace

bool native_window_drag_is_carried() {
  // The toolkit gives null while nothing is dragged, and the type test keeps out drags of any
  // other payload.
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  return payload != nullptr && payload->IsDataType(native_drag_payload_type);
}

void paint_native_drop_target_mark(ImDrawList& draw, const ImVec2& min, const ImVec2& max, float rounding,
                                   bool accepting) {
  draw.AddRectFilled(min, max, accepting ? kAcceptingFill : kRefusingFill, rounding);
  draw.AddRect(min, max, accepting ? kAcceptingOutline : kRefusingOutline, rounding, 0, 1.5f);
}

void paint_native_outside_drag_navigation_row_mark(ImDrawList& draw, const ImVec2& min, const ImVec2& max) {
  draw.AddRectFilled(min, max, kNavigationOutsideFill, 6);
  // Inset by 0.75, half the outline's width, so that the stroke does not spill over the row's
  // edge.
  draw.AddRect(ImVec2(min.x + 0.75f, min.y + 0.75f), ImVec2(max.x - 0.75f, max.y - 0.75f), kAcceptingOutline, 6, 0,
               1.5f);
}

void paint_navigation_internal_drag_drop_target_feedback(ImDrawList& draw, const ImVec2& min, const ImVec2& max,
                                                         bool skip, const NativeDragDropState& drags) {
  if (skip) return;
  const ImGuiIO& io = ImGui::GetIO();
  // The toolkit's payload is only a marker, so the window's own items must be present as well,
  // with the button still down.
  const bool own_drag_held =
      io.MouseDown[ImGuiMouseButton_Left] && drags.drag_payload.has_value() && native_window_drag_is_carried();
  if (!own_drag_held || !native_navigation_drop_mark_hovered(io.MousePos, min, max)) return;
  const auto [mark_min, mark_max] = native_navigation_drop_mark_rect(min, max);
  paint_native_drop_target_mark(draw, mark_min, mark_max, 6, true);
}

}  // namespace quillmere::native
