#include "native/toolbar/toolbar_navigation.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "native/localization/localization.h"

namespace quillmere::native {

std::array<NativeToolbarNavigationItem, 4> native_toolbar_navigation_items(bool back_enabled, bool forward_enabled,
                                                                           bool up_enabled) {
  return {{
      {NativeCommandKind::Back, native_text("command.back"), "<", back_enabled},
      {NativeCommandKind::Forward, native_text("command.forward"), ">", forward_enabled},
      {NativeCommandKind::Up, native_text("command.up"), "^", up_enabled},
      {NativeCommandKind::Refresh, native_text("command.refresh"), "\u21bb", true},
  }};
}

ImU32 native_toolbar_icon_color(bool enabled, const NativeWidgetResponse& response) {
  return enabled ? response.state_text_color() : IM_COL32(96, 96, 96, 255);
}

namespace {

bool is_navigation_command(const NativeQuillmereCommand& command) {
  switch (command.kind) {
    case NativeCommandKind::Back:
    case NativeCommandKind::Forward:
    case NativeCommandKind::Up:
    case NativeCommandKind::Refresh: return true;
    default: return false;
  }
}

// The glyph drawn in place of a missing texture; h is half its size.
void draw_navigation_glyph(ImDrawList& draw, NativeCommandKind kind, ImVec2 c, float h, ImU32 color) {
  constexpr float kStroke = 1.35f;
  auto at = [&](float x, float y) { return ImVec2(c.x + x * h, c.y + y * h); };
  switch (kind) {
    case NativeCommandKind::Back: {
      const ImVec2 points[] = {at(0.32f, -0.45f), at(-0.34f, 0), at(0.32f, 0.45f)};
      draw.AddPolyline(points, 3, color, ImDrawFlags_None, kStroke);
      break;
    }
    case NativeCommandKind::Forward: {
      const ImVec2 points[] = {at(-0.32f, -0.45f), at(0.34f, 0), at(-0.32f, 0.45f)};
      draw.AddPolyline(points, 3, color, ImDrawFlags_None, kStroke);
      break;
    }
    case NativeCommandKind::Up: {
      const ImVec2 points[] = {at(-0.42f, 0.2f), at(0, -0.34f), at(0.42f, 0.2f)};
      draw.AddPolyline(points, 3, color, ImDrawFlags_None, kStroke);
      draw.AddLine(at(0, -0.34f), at(0, 0.46f), color, kStroke);
      break;
    }
    case NativeCommandKind::Refresh: {
      const float r = 0.58f * h;
      constexpr float kStart = -0.4712389f;
      constexpr float kEnd = 4.869469f;
      ImVec2 points[19];
      for (int i = 0; i <= 18; ++i) {
        const float a = kStart + (kEnd - kStart) * static_cast<float>(i) / 18.0f;
        points[i] = ImVec2(c.x + r * std::cos(a), c.y + r * std::sin(a));
      }
      const float width = ((color >> IM_COL32_A_SHIFT) & 0xFF) == 0 ? 0.0f : kStroke;
      draw.AddPolyline(points, 19, color, ImDrawFlags_None, width);
      const ImVec2 end(c.x + 0.15643454f * r, c.y - 0.9876883f * r);
      draw.AddLine(end, ImVec2(end.x - 0.14f * h, end.y - 0.24f * h), color, kStroke);
      draw.AddLine(end, ImVec2(end.x + 0.25f * h, end.y - 0.08f * h), color, kStroke);
      break;
    }
    default: break;
  }
}

}  // namespace

NativeWidgetResponse native_add_toolbar_navigation_icon_button(const NativeToolbarNavigationItem& item,
                                                               const std::optional<NativeIconTexture>& texture,
                                                               float min_width, float min_height) {
  const bool icon = is_navigation_command(item.command);
  ImGui::BeginDisabled(!item.enabled);
  ImGui::PushID(static_cast<int>(item.command.kind));
  bool clicked = false;
  if (icon) {
    clicked = ImGui::Button("##toolbar-button", ImVec2(min_width, min_height));
  } else {
    const std::string label = item.glyph + "##toolbar-button";
    const ImVec2 text = ImGui::CalcTextSize(item.glyph.c_str());
    const ImVec2 padding = ImGui::GetStyle().FramePadding;
    clicked = ImGui::Button(label.c_str(), ImVec2(std::max(min_width, text.x + padding.x * 2),
                                                  std::max(min_height, text.y + padding.y * 2)));
  }
  NativeWidgetResponse response = native_last_item_response(clicked && item.enabled);
  ImGui::PopID();
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", item.label.c_str());
  if (icon && response.visible) {
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    const ImU32 color = native_toolbar_icon_color(item.enabled, response);
    const ImVec2 c = response.center();
    draw.PushClipRect(response.min, response.max, true);
    if (texture) {
      native_draw_icon_texture(draw, *texture, c, 16, color);
    } else {
      const float width = response.max.x - response.min.x;
      const float height = response.max.y - response.min.y;
      const float s = std::max(std::min(height - 6, width - 8), 12.0f);
      draw_navigation_glyph(draw, item.command.kind, c, s / 2, color);
    }
    draw.PopClipRect();
  }
  return response;
}

void paint_native_toolbar_button_hover(ImDrawList& draw, const NativeWidgetResponse& response,
                                       const std::optional<NativeToolbarButtonHoverStyle>& style) {
  if (!style) return;
  const ImVec2 min(response.min.x - style->margin, response.min.y - style->margin);
  const ImVec2 max(response.max.x + style->margin, response.max.y + style->margin);
  const float radius = std::clamp(std::round(style->corner_radius), 0.0f, 255.0f);
  if (style->fill) draw.AddRectFilled(min, max, *style->fill, radius);
  // Outside the edge: the stroke's middle lies half its width out.
  const float half = style->stroke_width / 2;
  draw.AddRect(ImVec2(min.x - half, min.y - half), ImVec2(max.x + half, max.y + half), style->stroke_color,
               radius + half, ImDrawFlags_None, style->stroke_width);
}

}  // namespace quillmere::native
