/*
 * Runs the splitter that resizes a pane. Each frame it publishes the splitter as an accessibility
 * node, takes the requests aimed at that node, lays an invisible button over the strip and turns
 * the pointer's movement or the request into a new size and look. The size is not stored here: the
 * caller passes the current one in and must keep the returned one for the next frame. Two small
 * helpers give the starting size from a stored value and the window's width in logical units.
 */
#include "native/layout/resizable_pane.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "native/localization/localization.h"

namespace quillmere::native {

NativeResizablePaneLook native_resizable_pane_look(bool hovered, bool dragged) {
  if (dragged) return {3, {0, 95, 184, 255}, {0, 14, 25, 30}};
  if (hovered) return {2, native_accent_color, {0, 8, 15, 18}};
  return {1, {164, 164, 164, 255}, {0, 0, 0, 0}};
}

std::string native_resizable_pane_accessibility_label(std::string_view pane_id) {
  // Named as a splitter of its pane, never as the pane itself.
  const char* pane = "focus.items_view";
  if (pane_id == "navigation_tree_split") pane = "focus.navigation_pane";
  if (pane_id == "details_preview_split") pane = "command.details_pane";
  return native_format_text("view.pane_splitter", {{"pane", native_text(pane)}});
}

std::optional<float> native_take_resizable_pane_requests(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                                         float current, float min_size, float max_size) {
  std::optional<float> result;
  // Handled requests are erased as they are applied; returning false leaves one in the list.
  // Several in one frame build on each other: SetValue 500 followed by Decrement, with a maximum
  // of 300, gives 300 less one step, because each result is clamped before the next request reads
  // it.
  std::erase_if(tree.frame_requests(), [&](const NativeAccessibilityRequest& request) {
    if (request.target != id) return false;
    const float from = result.value_or(current);
    float next = 0;
    switch (request.action) {
      case NativeAccessibilityAction::Increment: next = from + native_resizable_pane_step; break;
      case NativeAccessibilityAction::Decrement: next = from - native_resizable_pane_step; break;
      case NativeAccessibilityAction::SetValue: {
        const auto* number = std::get_if<double>(&request.data);
        // A NaN would slip through std::clamp, whose comparisons with it are all false.
        if (number == nullptr || !std::isfinite(*number)) return false;
        next = static_cast<float>(*number);
        break;
      }
      default: return false;
    }
    result = std::clamp(next, min_size, max_size);
    return true;
  });
  return result;
}

NativeResizablePaneDrag native_resizable_pane_frame(float current, float min_size, float max_size,
                                                    float direction_factor, bool hovered, bool dragged,
                                                    float pointer_delta, std::optional<float> requested) {
  const auto look = native_resizable_pane_look(hovered, dragged);
  NativeResizablePaneDrag drag{current, look.stroke_width, look.stroke_color, look.fill_color, false};
  // A request wins over a drag in the same frame. It is taken as it is, so it must already be
  // clamped, as native_take_resizable_pane_requests does.
  if (requested) {
    drag.size = *requested;
    drag.changed = true;
  } else if (dragged) {
    // A factor of -1 suits a pane that grows as the pointer moves towards the origin: size 200
    // with a delta of 10 becomes 190.
    drag.size = std::clamp(current + pointer_delta * direction_factor, min_size, max_size);
    drag.changed = true;
  }
  return drag;
}

NativeResizablePaneDrag apply_native_resizable_pane_drag(std::string_view pane_id, const ImVec2& min,
                                                         const ImVec2& max, bool vertical, float current,
                                                         float min_size, float max_size, float direction_factor) {
  const std::string id_text = std::string(pane_id) + "manual_resize";
  // InvisibleButton below hashes the same text in the same ID scope, so the accessibility node and
  // the button share this id.
  const ImGuiID id = ImGui::GetID(id_text.c_str());
  const bool enabled = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0;

  auto& tree = native_accessibility_tree();
  native_pane_resize_accessibility(tree, id, pane_id, native_resizable_pane_accessibility_label(pane_id), current,
                                   min_size, max_size, enabled);
  const std::optional<float> requested =
      enabled ? native_take_resizable_pane_requests(tree, id, current, min_size, max_size) : std::nullopt;

  const ImVec2 saved_cursor = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(min);
  // ImGui asserts on a zero-sized invisible button, hence the minimum of one unit each way.
  ImGui::InvisibleButton(id_text.c_str(), ImVec2(std::max(1.0f, max.x - min.x), std::max(1.0f, max.y - min.y)));
  const bool hovered = ImGui::IsItemHovered();
  // The button stays active while the mouse button is held, so a drag goes on when the pointer
  // leaves the thin strip.
  const bool dragged = ImGui::IsItemActive();
  // Putting the cursor back keeps the splitter from shifting the widgets laid out after it.
  ImGui::SetCursorScreenPos(saved_cursor);
  if (hovered || dragged) ImGui::SetMouseCursor(vertical ? ImGuiMouseCursor_ResizeNS : ImGuiMouseCursor_ResizeEW);

  const ImVec2 delta = ImGui::GetIO().MouseDelta;
  const float along_axis = vertical ? delta.y : delta.x;
  return native_resizable_pane_frame(current, min_size, max_size, direction_factor, hovered, dragged, along_axis,
                                     requested);
}

float native_resizable_pane_state_size(std::optional<float> stored_size, const NativeResizablePaneSpec& spec) {
  return std::clamp(stored_size.value_or(spec.default_size), spec.min_size, spec.max_size);
}

std::optional<float> native_frame_logical_width(std::optional<float> inner_width_pixels, double scale_factor) {
  // The finite test is needed beside the sign test, since NaN <= 0 is false. A width of 1500
  // pixels at scale 1.25 gives 1200.
  if (!inner_width_pixels || !std::isfinite(scale_factor) || scale_factor <= 0) return std::nullopt;
  return static_cast<float>(*inner_width_pixels / scale_factor);
}

}  // namespace quillmere::native
