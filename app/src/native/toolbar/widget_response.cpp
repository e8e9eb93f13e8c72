/*
 * Reads back from ImGui what a just-added item did, draws icon textures and fills in a button's
 * accessibility node. native_last_item_response asks about the last item, so it must be called
 * before another is added.
 */
#include "native/toolbar/widget_response.h"

#include <imgui_internal.h>

#include <algorithm>

namespace quillmere::native {

ImU32 NativeWidgetResponse::state_text_color() const { return ImGui::GetColorU32(ImGuiCol_Text); }

NativeWidgetResponse native_last_item_response(bool clicked) {
  NativeWidgetResponse response;
  response.id = ImGui::GetItemID();
  response.min = ImGui::GetItemRectMin();
  response.max = ImGui::GetItemRectMax();
  response.clicked = clicked;
  response.hovered = ImGui::IsItemHovered();
  // The keyboard can also make an item active, so the mouse button is checked too.
  response.pressed = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  response.visible = ImGui::IsItemVisible();
  return response;
}

void native_draw_icon_texture(ImDrawList& draw, const NativeIconTexture& texture, ImVec2 center, float side,
                              ImU32 tint) {
  const float longer = std::max({texture.size.x, texture.size.y, 1.0f});
  // A 48 by 24 texture with side 16 gives halves of 8 and 4.
  const ImVec2 half(texture.size.x / longer * side / 2, texture.size.y / longer * side / 2);
  draw.AddImage(texture.id, ImVec2(center.x - half.x, center.y - half.y), ImVec2(center.x + half.x, center.y + half.y),
                ImVec2(0, 0), ImVec2(1, 1), tint);
}

void native_button_accessibility(ImGuiID id, std::string label, bool enabled, std::optional<bool> selected,
                                 std::string identifier, NativeAccessibilityRole role) {
  NativeAccessibilityNode& node = native_accessibility_tree().node(id);
  node.role = role;
  node.label = std::move(label);
  node.enabled = enabled;
  node.selected = selected.value_or(false);
  // An empty identifier leaves the node's current one in place, unlike the fields above, which are
  // overwritten.
  if (!identifier.empty()) node.identifier = std::move(identifier);
  node.actions = {NativeAccessibilityAction::Click};
}

}  // namespace quillmere::native
