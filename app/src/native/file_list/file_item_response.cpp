/*
 * Gathers ImGui's state for the last submitted item into one response, and keeps what must survive
 * between frames in the interaction state. add_last_item reads ImGui's last-item data, so it has
 * to run before another item is submitted.
 */
#include "native/file_list/file_item_response.h"

namespace quillmere::native {

void NativeFileItemResponse::add_last_item(NativeFileItemInteractionState& interaction, bool pressed) {
  const ImGuiID id = ImGui::GetItemID();
  const ImRect item(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // The first part replaces the rectangle, since adding to the zero default would stretch it to
  // the screen's origin.
  if (!any_part) {
    rect = item;
    any_part = true;
  } else {
    rect.Add(item);
  }
  // The flag lets an item count as hovered while another one is held, as happens during a drag.
  const bool part_hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  hovered = hovered || part_hovered;
  const ImGuiIO& io = ImGui::GetIO();
  const bool active = ImGui::IsItemActive();
  if (ImGui::IsItemActivated()) interaction.pressed_at = std::chrono::steady_clock::now();
  if (active && io.MouseDown[ImGuiMouseButton_Left]) held = true;
  if (part_hovered && io.MouseDoubleClicked[ImGuiMouseButton_Left] && active) {
    double_clicked = true;
    interaction.double_click_part = id;
  }
  if (part_hovered && io.MouseReleased[ImGuiMouseButton_Right]) secondary_clicked = true;
  // The drag: the toolkit's threshold past the press, on the part that took it.
  if (active && interaction.dragging_part != id && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    interaction.dragging_part = id;
    interaction.drag_kind = NativeItemDragKind::None;
    drag_started = true;
    drag_press_seconds =
        std::chrono::duration<float>(std::chrono::steady_clock::now() - interaction.pressed_at).count();
  }
  if (interaction.dragging_part == id) dragged_part = id;
  const bool released_here = ImGui::IsItemDeactivated();
  // A release that ends a drag reports the stop and is no click.
  if (released_here && interaction.dragging_part == id) {
    drag_stopped = true;
  } else if (pressed && interaction.double_click_part != id) {
    clicked = true;
  }
  // Cleared after the click test; earlier, the release of a double-click press would pass as a
  // click.
  if (released_here && interaction.double_click_part == id) interaction.double_click_part = 0;
}

void native_add_item_part(NativeFileItemResponse& response, NativeFileItemInteractionState& interaction,
                          const char* id, ImVec2 size) {
  // ImGui asserts on an invisible button of zero size, hence the minimum of one pixel.
  const bool pressed = ImGui::InvisibleButton(id, ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)),
                                              ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  // A secondary press is no primary click.
  response.add_last_item(interaction, pressed && ImGui::GetIO().MouseReleased[ImGuiMouseButton_Left]);
}

void native_forget_finished_item_drag(NativeFileItemInteractionState& interaction) {
  const ImGuiIO& io = ImGui::GetIO();
  // The release frame is left out so that a part drawn in it can still report its drag's stop.
  if (io.MouseDown[ImGuiMouseButton_Left] || io.MouseReleased[ImGuiMouseButton_Left]) return;
  interaction.dragging_part = 0;
  interaction.drag_kind = NativeItemDragKind::None;
  interaction.double_click_part = 0;
}

}  // namespace quillmere::native
