/*
 * Paints the parts of a breadcrumb bar through ImGui draw lists, keeping no state between frames.
 * The separator and the ellipsis button each add an ImGui item and then draw over its rectangle.
 * The segment painter adds no item: it works on the rectangle and optional style it is given, and
 * without a style it draws only the label.
 */
#include "native/address_search/breadcrumb_widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "native/theme/ui_scale.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

void native_add_breadcrumb_separator_icon(const std::optional<NativeIconTexture>& texture) {
  ImGui::Dummy(native_scaled(ImVec2(10, native_breadcrumb_bar_height)));
  // The area is added before this test, so a separator scrolled out of view still takes its room
  // in the layout and only the painting is skipped.
  if (!ImGui::IsItemVisible()) return;
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  const ImVec2 c((min.x + max.x) / 2, (min.y + max.y) / 2);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImU32 color = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  if (texture) {
    native_draw_icon_texture(draw, *texture, c, native_scaled(8), color);
    return;
  }
  // The chevron at the icon's own 8-point height.
  NativeScaledDrawing grow(draw, c);
  // The two strokes meet at the tip right of the centre. They reach 3.84 above and below it, 7.68
  // in all, which the stroke's width brings to about 8.
  draw.AddLine(ImVec2(c.x - 1.6f, c.y - 3.84f), ImVec2(c.x + 1.76f, c.y), color, 1.15f);
  draw.AddLine(ImVec2(c.x + 1.76f, c.y), ImVec2(c.x - 1.6f, c.y + 3.84f), color, 1.15f);
}

NativeWidgetResponse native_add_breadcrumb_ellipsis_icon_button(const std::string& tooltip,
                                                                const std::optional<NativeIconTexture>& texture) {
  // Only the idle fill is made transparent; the hovered and pressed fills still come from the
  // theme.
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  const bool clicked =
      ImGui::Button("##breadcrumb-ellipsis", native_scaled(ImVec2(30, native_breadcrumb_segment_height)));
  ImGui::PopStyleColor();
  NativeWidgetResponse response = native_last_item_response(clicked);
  // The "%s" keeps a percent sign in the tooltip from being read as a format.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tooltip.c_str());
  if (!response.visible) return response;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImU32 color = response.state_text_color();
  const ImVec2 c = response.center();
  if (texture) {
    native_draw_icon_texture(draw, *texture, c, native_scaled(12), color);
  } else {
    NativeScaledDrawing grow(draw, c);
    // With a radius of 1.25 the dots span 10.5 points, from -5.25 to +5.25 around the centre.
    for (const float dx : {-4.0f, 0.0f, 4.0f}) draw.AddCircleFilled(ImVec2(c.x + dx, c.y), 1.25f, color, 8);
  }
  return response;
}

std::optional<NativeToolbarButtonHoverStyle> native_breadcrumb_segment_style(bool hovered, bool pressed) {
  if (!hovered && !pressed) return std::nullopt;
  NativeToolbarButtonHoverStyle style;
  // Pressed is tested first because a segment held down is normally hovered as well.
  style.fill = native_color_from_u32(ImGui::GetColorU32(pressed ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered));
  style.stroke_width = 1;
  style.stroke_color = native_color_from_u32(ImGui::GetColorU32(ImGuiCol_Text));
  style.margin = -1;
  style.corner_radius = 4;
  return style;
}

void native_paint_breadcrumb_segment_button(ImDrawList& draw, ImVec2 min, ImVec2 max, const std::string& label,
                                            bool hovered, bool pressed,
                                            const std::optional<NativeToolbarButtonHoverStyle>& style) {
  if (!ImGui::IsRectVisible(min, max)) return;
  if (style) {
    // The margin counts outwards, so -1 pulls each edge in: a segment from x = 100 to 160 is
    // painted from 101 to 159.
    const ImVec2 a(min.x - style->margin, min.y - style->margin);
    const ImVec2 b(max.x + style->margin, max.y + style->margin);
    const float radius = std::clamp(std::round(style->corner_radius), 0.0f, 255.0f);
    if (style->fill) draw.AddRectFilled(a, b, native_imgui_color_u32(*style->fill), radius);
    draw.AddRect(a, b, native_imgui_color_u32(style->stroke_color), radius, ImDrawFlags_None, style->stroke_width);
  }
  (void)hovered;
  (void)pressed;
  const ImVec2 text = ImGui::CalcTextSize(label.c_str());
  const float y = std::round((min.y + max.y - text.y) / 2);
  const float margin = native_scaled(native_breadcrumb_segment_text_margin);
  // At 100 % a segment 80 wide has 80 - 2 * 10 = 60 points for a centred label. A wider label is
  // drawn from the left instead, with 80 - 2 * 4 = 72 points before it is cut.
  if (text.x > max.x - min.x - 2 * margin) {
    // A segment given less room than its label: the label's end gives way to
    // "…", on narrower margins, so that the least segment holds a letter and
    // the "…" after it.
    const float inset = native_scaled(native_breadcrumb_shortened_text_margin);
    shell::draw_text_with_ellipsis(draw, ImVec2(min.x + inset, y), ImVec2(max.x - inset, max.y), max.x - inset,
                                   max.x - inset, label.c_str());
    return;
  }
  const ImVec2 position(std::round((min.x + max.x - text.x) / 2), y);
  const ImVec4 clip(min.x, min.y, max.x, max.y);
  shell::draw_text(draw, ImGui::GetFont(), ImGui::GetFontSize(), position, ImGui::GetColorU32(ImGuiCol_Text),
                   label.c_str(), nullptr, 0, &clip);
}

}  // namespace quillmere::native
