/*
 * Names the focus regions, places and paints the focus ring, and picks the colour of item names.
 * Painting takes the draw list's current clip rectangle, lets native_focus_indicator_rect fit the
 * ring into it, and strokes outside the result. The placement itself draws nothing and depends on
 * its two rectangles alone.
 */
#include "native/theme/focus_indicator.h"

#include <algorithm>
#include <cmath>

#include "native/localization/localization.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

std::string native_focus_region_accessibility_label(NativeFocusRegion region, bool details) {
  switch (region) {
    case NativeFocusRegion::CommandBar: return native_text("focus.command_bar");
    case NativeFocusRegion::AddressBar: return native_text("common.address_bar");
    case NativeFocusRegion::NavigationPane: return native_text("focus.navigation_pane");
    case NativeFocusRegion::ItemsView: return native_text("focus.items_view");
    case NativeFocusRegion::PreviewOrDetailsPane: break;
  }
  return native_text(details ? "command.details_pane" : "command.preview_pane");
}

NativeRect native_focus_indicator_rect(const NativeRect& element, const NativeRect& clip) {
  NativeRect ring{element.min_x - 2, element.min_y - 2, element.max_x + 2, element.max_y + 2};
  // This margin equals the stroke's width, so a ring pushed against the limit still has its whole
  // outline inside the clip area.
  const NativeRect limit{clip.min_x + 2, clip.min_y + 2, clip.max_x - 2, clip.max_y - 2};
  const float width = ring.width();
  const float height = ring.height();
  // The test also keeps the clamp's bounds in order; std::clamp is undefined when the lower bound
  // exceeds the upper.
  if (width <= limit.width()) {
    const float x = std::clamp(ring.min_x, limit.min_x, limit.max_x - width);
    ring.min_x = x;
    ring.max_x = x + width;
  }
  if (height <= limit.height()) {
    const float y = std::clamp(ring.min_y, limit.min_y, limit.max_y - height);
    // With the clip's top at 0, an element starting at 0 has its ring at -2 and moves 4 points to
    // 2. One starting at -1 would need 5, so its ring stays with the element and is cut off.
    if (std::fabs(y - ring.min_y) <= 4.5f) {
      ring.min_y = y;
      ring.max_y = y + height;
    }
  }
  return ring;
}

void paint_native_focus_indicator(ImDrawList& draw_list, const NativeRect& element, bool focused) {
  if (!focused) return;
  const ImVec2 clip_min = draw_list.GetClipRectMin();
  const ImVec2 clip_max = draw_list.GetClipRectMax();
  const NativeRect ring = native_focus_indicator_rect(element, {clip_min.x, clip_min.y, clip_max.x, clip_max.y});
  // The stroke lies outside the ring's edge: its centre line is half a stroke out.
  const float half = native_focus_ring_width / 2;
  // The radius grows with the rectangle: 5 at the stroke's centre line leaves the ring's own 4 at
  // the inner edge.
  draw_list.AddRect({ring.min_x - half, ring.min_y - half}, {ring.max_x + half, ring.max_y + half},
                    native_imgui_color_u32(native_accent_color), native_focus_ring_radius + half, ImDrawFlags_None,
                    native_focus_ring_width);
}

ImU32 NativeFileEntryDisplayTextTreatment::text_color(const ImGuiStyle& style) const {
  return ImGui::ColorConvertFloat4ToU32(style.Colors[dimmed ? ImGuiCol_TextDisabled : ImGuiCol_Text]);
}

}  // namespace quillmere::native
