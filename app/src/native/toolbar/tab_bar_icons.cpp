/*
 * Draws the tab bar's buttons, choosing the icon by comparing the label with the localised texts.
 * A match gives sizes already at the frame's scale for an empty button, over which a texture or
 * two crossing lines are drawn.
 */
#include "native/toolbar/tab_bar_icons.h"

#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"

namespace quillmere::native {

std::optional<NativeTabBarIconVisual> native_tab_bar_icon_visual(const std::string& label) {
  // The match is exact, so the label has to be the same localised text that native_text gives now.
  if (label == native_text("window.new_tab")) {
    // The stroke is multiplied directly, since native_scaled would round it up: 1.35 at 1.5 is
    // 2.025, not 3.
    return NativeTabBarIconVisual{NativeTabBarIconAssetId::NewTab, native_scaled(ImVec2(30, 28)), native_scaled(22),
                                  1.35f * native_ui_scale()};
  }
  if (label == native_text("window.close_tab")) {
    return NativeTabBarIconVisual{NativeTabBarIconAssetId::CloseTab, native_scaled(ImVec2(24, 24)), native_scaled(16),
                                  1.35f * native_ui_scale()};
  }
  return std::nullopt;
}

NativeWidgetResponse native_add_tab_bar_icon_button(const std::string& label,
                                                    const std::optional<NativeIconTexture>& texture) {
  const std::optional<NativeTabBarIconVisual> visual = native_tab_bar_icon_visual(label);
  if (!visual) {
    const bool clicked = ImGui::Button(label.c_str());
    NativeWidgetResponse response = native_last_item_response(clicked);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", label.c_str());
    return response;
  }
  // ImGui hides what follows "##" but still hashes it, so the label sets the id without being
  // drawn.
  const std::string id = "##" + label;
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  const bool clicked = ImGui::Button(id.c_str(), visual->button_size);
  ImGui::PopStyleColor();
  NativeWidgetResponse response = native_last_item_response(clicked);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", label.c_str());
  // A button out of view still reports its response; only the drawing is skipped.
  if (!response.visible) return response;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImU32 color = response.state_text_color();
  const ImVec2 c = response.center();
  if (texture) {
    // A texture is drawn at 16 for either icon; icon_size serves only the vector signs.
    native_draw_icon_texture(draw, *texture, c, native_scaled(16), color);
    return response;
  }
  // At 100 % the plus has a half of 11 and arms of 4.62, the cross a half of 8 and arms of 2.72.
  const float half = visual->icon_size / 2;
  if (visual->icon == NativeTabBarIconAssetId::NewTab) {
    const float arm = 0.42f * half;
    draw.AddLine(ImVec2(c.x - arm, c.y), ImVec2(c.x + arm, c.y), color, visual->stroke_width);
    draw.AddLine(ImVec2(c.x, c.y - arm), ImVec2(c.x, c.y + arm), color, visual->stroke_width);
  } else {
    const float arm = 0.34f * half;
    draw.AddLine(ImVec2(c.x - arm, c.y - arm), ImVec2(c.x + arm, c.y + arm), color, visual->stroke_width);
    draw.AddLine(ImVec2(c.x - arm, c.y + arm), ImVec2(c.x + arm, c.y - arm), color, visual->stroke_width);
  }
  return response;
}

}  // namespace quillmere::native
