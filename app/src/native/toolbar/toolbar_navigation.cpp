/*
 * Builds the four navigation items, adds a button for one and paints its icon by hand through the
 * window's draw list. The button is added first, with no visible text; the rectangle ImGui reports
 * for it then places either the tinted texture or the polylines of the vector glyph. The response
 * carries that rectangle on to the hover painter, so this code keeps nothing between frames.
 */
#include "native/toolbar/toolbar_navigation.h"

#include <algorithm>
#include <cmath>

#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"

namespace quillmere::native {
namespace {

using K = NativeCommandKind;

// Chooses between a drawn icon and plain text in the button below: a command outside these four
// shows its glyph as text, so a kind added here also needs strokes.
bool is_navigation_command(const NativeQuillmereCommand& command) {
  return command.kind == K::Back || command.kind == K::Forward || command.kind == K::Up || command.kind == K::Refresh;
}

// Disabled: opaque grey. Otherwise the text colour, which the toolkit keeps
// the same for a button idle, hovered and pressed.
ImU32 icon_colour(bool enabled) { return enabled ? ImGui::GetColorU32(ImGuiCol_Text) : IM_COL32(96, 96, 96, 255); }

}  // namespace

std::array<NativeToolbarNavigationItem, 4> native_toolbar_navigation_items(bool back_enabled, bool forward_enabled,
                                                                           bool up_enabled) {
  return {{
      {K::Back, native_text("command.back"), "<", back_enabled},
      {K::Forward, native_text("command.forward"), ">", forward_enabled},
      {K::Up, native_text("command.up"), "^", up_enabled},
      {K::Refresh, native_text("command.refresh"), "↻", true},
  }};
}

NativeToolbarButtonLabel native_toolbar_navigation_button_label(const NativeToolbarNavigationItem& item) {
  return {item.glyph, 14};
}

std::vector<NativeToolbarStroke> native_toolbar_glyph_strokes(const NativeQuillmereCommand& command, float cx, float cy,
                                                              float width, float height) {
  // Leaves 3 points free above and below and 4 at each side, unless the square would fall under
  // 12. A 32 by 30 button gives min(24, 24) = 24, so h = 12 and Back's tip at -0.34 lies 4.08
  // points left of the centre.
  const float s = std::max(std::min(height - 6, width - 8), 12.0f);
  const float h = s / 2;
  auto at = [&](float x, float y) { return ImVec2(cx + x * h, cy + y * h); };
  switch (command.kind) {
    case K::Back: return {{at(0.32f, -0.45f), at(-0.34f, 0), at(0.32f, 0.45f)}};
    case K::Forward: return {{at(-0.32f, -0.45f), at(0.34f, 0), at(-0.32f, 0.45f)}};
    case K::Up: return {{at(-0.42f, 0.2f), at(0, -0.34f), at(0.42f, 0.2f)}, {at(0, -0.34f), at(0, 0.46f)}};
    case K::Refresh: {
      const float r = 0.58f * h;
      // The angles run from -27 to 279 degrees, 306 in 18 steps of 17; y grows downwards, so the
      // arc runs clockwise on screen and leaves its gap at the upper right.
      constexpr float start = -0.4712389f;
      constexpr float end = 4.869469f;
      NativeToolbarStroke arc;
      for (int i = 0; i <= 18; ++i) {
        const float a = start + (end - start) * static_cast<float>(i) / 18;
        arc.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
      }
      // The arc's last point again, from the cosine and sine of 279 degrees; both strokes of the
      // arrowhead start there, so a changed `end` needs new factors here.
      const ImVec2 e(cx + 0.15643454f * r, cy - 0.9876883f * r);
      return {arc, {e, ImVec2(e.x - 0.14f * h, e.y - 0.24f * h)}, {e, ImVec2(e.x + 0.25f * h, e.y - 0.08f * h)}};
    }
    default: return {};
  }
}

ImVec2 native_toolbar_icon_draw_size(float pixel_width, float pixel_height) {
  // The floor of 1 keeps an empty texture from dividing by zero. A 48 by 24 texture gets scale 16
  // / 48 and is drawn 16 by 8.
  const float longer = std::max({pixel_width, pixel_height, 1.0f});
  const float scale = 16 / longer;
  return ImVec2(std::max(pixel_width, 0.0f) * scale, std::max(pixel_height, 0.0f) * scale);
}

NativeToolbarButtonResponse native_add_toolbar_navigation_icon_button(const NativeToolbarNavigationItem& item,
                                                                      const std::optional<NativeIconTexture>& texture,
                                                                      float min_width, float min_height) {
  const bool navigation = is_navigation_command(item.command);
  // The navigation buttons share the text `##icon`, which shows nothing, so the pushed id is what
  // tells them apart for ImGui.
  ImGui::PushID(static_cast<int>(item.command.position()));
  ImGui::BeginDisabled(!item.enabled);
  const std::string text = navigation ? std::string("##icon") : native_toolbar_navigation_button_label(item).text;
  NativeToolbarButtonResponse response;
  response.clicked = ImGui::Button(text.c_str(), ImVec2(min_width, min_height));
  // Without this flag ImGui reports a disabled item as not hovered, and a greyed-out button would
  // lose its tooltip.
  response.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  response.pressed = ImGui::IsItemActive();
  response.min = ImGui::GetItemRectMin();
  response.max = ImGui::GetItemRectMax();
  ImGui::EndDisabled();
  if (response.hovered) ImGui::SetTooltip("%s", item.label.c_str());
  ImGui::PopID();
  if (!item.enabled) response.clicked = false;

  if (!navigation || !ImGui::IsItemVisible()) return response;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImU32 colour = icon_colour(item.enabled);
  const float cx = (response.min.x + response.max.x) / 2;
  const float cy = (response.min.y + response.max.y) / 2;
  if (texture && texture->id != nullptr) {
    // The icon grows with the text, as the button does.
    const float scale = native_ui_scale();
    const ImVec2 unscaled = native_toolbar_icon_draw_size(texture->size.x, texture->size.y);
    const ImVec2 size(unscaled.x * scale, unscaled.y * scale);
    draw->AddImage(texture->id, ImVec2(cx - size.x / 2, cy - size.y / 2), ImVec2(cx + size.x / 2, cy + size.y / 2),
                   ImVec2(0, 0), ImVec2(1, 1), colour);
    return response;
  }
  const float thickness =
      ((colour >> IM_COL32_A_SHIFT) & 0xFF) == 0 ? 0.0f : native_toolbar_glyph_stroke_width * native_ui_scale();
  for (const NativeToolbarStroke& stroke : native_toolbar_glyph_strokes(
           item.command, cx, cy, response.max.x - response.min.x, response.max.y - response.min.y)) {
    draw->AddPolyline(stroke.data(), static_cast<int>(stroke.size()), colour, ImDrawFlags_None, thickness);
  }
  return response;
}

// Does not look at `hovered`: the caller chooses by passing a style or none. With a button from 0
// to 32, margin 2 and stroke 1, the fill spans -2 to 34 and the outline's rectangle -2.5 to 34.5.
void paint_native_toolbar_button_hover(ImDrawList& draw, const NativeToolbarButtonResponse& response,
                                       const std::optional<NativeToolbarButtonHoverStyle>& style) {
  if (!style) return;
  const ImVec2 min(response.min.x - style->margin, response.min.y - style->margin);
  const ImVec2 max(response.max.x + style->margin, response.max.y + style->margin);
  const float radius = std::clamp(std::round(style->corner_radius), 0.0f, 255.0f);
  if (style->fill) draw.AddRectFilled(min, max, native_imgui_color_u32(*style->fill), radius);
  // Outside the edge: the stroke's middle lies half its width out.
  const float out = style->stroke_width / 2;
  draw.AddRect(ImVec2(min.x - out, min.y - out), ImVec2(max.x + out, max.y + out),
               native_imgui_color_u32(style->stroke_color), radius, ImDrawFlags_None, style->stroke_width);
}

}  // namespace quillmere::native
