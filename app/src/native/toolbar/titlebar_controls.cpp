/*
 * Draws the title bar's update badge, theme and pane toggles and empty caption area, and works out
 * the space to leave for the window manager's buttons. Each toggle submits a transparent button
 * first and then, if it is visible, paints its glyph over it, clipped to the button and in the
 * colour of its state. The item's active flag picks the glyph and is only read here; a click is
 * reported in the response and changes nothing by itself.
 */
#include "native/toolbar/titlebar_controls.h"

#include <imgui_internal.h>

#include <cmath>
#include <numbers>

#include "native/localization/localization.h"
#include "native/theme/text_size_scope.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

namespace {

// Radians, about 68 and 292 degrees. They add up to a full turn, so the tips mirror each other
// across the horizontal; with y growing downwards the arc runs from the lower right round the left
// to the upper right.
constexpr float kMoonArcStart = 1.1938052f;
constexpr float kMoonArcEnd = 5.0893803f;
constexpr int kMoonPoints = 18;

// The shift is a fixed 0.7 at every icon size. The inner edge is built from the outer points and
// moves along with them.
ImVec2 moon_arc_center(ImVec2 center) { return ImVec2(center.x - 0.7f, center.y); }

// A frameless, textless button of at least the item's size with its tooltip.
NativeWidgetResponse add_icon_button(const NativeTitlebarButtonItem& item) {
  // The toggles share one button name, so the kind on the id stack is what keeps them apart; two
  // items of one kind in the same window would collide.
  ImGui::PushID(static_cast<int>(item.command.kind));
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  const bool clicked = ImGui::Button("##titlebar-button", item.size);
  ImGui::PopStyleColor();
  NativeWidgetResponse response = native_last_item_response(clicked);
  ImGui::PopID();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", item.tooltip.c_str());
  return response;
}

void draw_sun(ImDrawList& draw, ImVec2 c, float s, float w, ImU32 k) {
  // At an icon size of 16, r is 5.12: the ring has a radius of about 3.5 and the rays run from
  // about 5.4 to 7.9, just inside the half size of 8.
  const float r = 0.32f * s;
  draw.AddCircle(c, 0.68f * r, k, 0, w);
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
    const ImVec2 d(std::cos(a), std::sin(a));
    draw.AddLine(ImVec2(c.x + 1.05f * r * d.x, c.y + 1.05f * r * d.y),
                 ImVec2(c.x + 1.55f * r * d.x, c.y + 1.55f * r * d.y), k, w);
  }
}

// Fills the crescent as a strip of quads between its two edges, since the shape is concave and
// ImGui's convex fill would not suit it.
void draw_moon(ImDrawList& draw, ImVec2 c, float s, ImU32 k) {
  const std::vector<ImVec2> outer = native_titlebar_moon_icon_outer_points(c, s);
  const std::vector<ImVec2> inner = native_titlebar_moon_icon_inner_points(c, s);
  const std::size_t n = std::min(outer.size(), inner.size());
  // Besides having nothing to fill, an n of 0 would wrap round in the unsigned n - 1 below.
  if (n < 2) return;
  // The font texture's white pixel leaves the vertex colour as it is.
  const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
  const int triangles = static_cast<int>(n - 1) * 2;
  // 18 points give 17 quads, so 102 indices and 36 vertices. The reserve must equal what the loops
  // write, or the list's counts and contents part ways.
  draw.PrimReserve(triangles * 3, static_cast<int>(n) * 2);
  // Taken after PrimReserve, which may restart the index at a new vertex offset, and before
  // PrimWriteVtx, which advances it.
  const ImDrawIdx base = static_cast<ImDrawIdx>(draw._VtxCurrentIdx);
  for (std::size_t i = 0; i < n; ++i) {
    draw.PrimWriteVtx(outer[i], uv, k);
    draw.PrimWriteVtx(inner[i], uv, k);
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // Outer points have even offsets and inner ones odd, so a to a + 3 are outer, inner, next
    // outer, next inner; the two triangles share the edge from a + 1 to a + 2.
    const ImDrawIdx a = static_cast<ImDrawIdx>(base + 2 * i);
    draw.PrimWriteIdx(a);
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(a + 1));
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(a + 2));
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(a + 1));
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(a + 3));
    draw.PrimWriteIdx(static_cast<ImDrawIdx>(a + 2));
  }
}

// A window outline with one pane at the left or the right, filled when shown.
void draw_pane_glyph(ImDrawList& draw, ImVec2 c, const NativeTitlebarButtonItem& item, bool pane_on_right, ImU32 k) {
  const float s = item.icon_size;
  const float left = c.x - s / 2, right = c.x + s / 2, top = c.y - s / 2, bottom = c.y + s / 2;
  const float divider = pane_on_right ? right - 0.32f * s : left + 0.32f * s;
  if (item.active) {
    // A small gap between the fill and the lines around it, 0.72 at an icon size of 16.
    const float e = 0.045f * s;
    ImVec4 colour = ImGui::ColorConvertU32ToFloat4(k);
    // Multiplied, not set, so a state colour that is already translucent stays fainter in the fill
    // too.
    colour.w *= 184.0f / 255.0f;
    const ImU32 fill = ImGui::ColorConvertFloat4ToU32(colour);
    if (pane_on_right) {
      draw.AddRectFilled(ImVec2(divider + e, top + e), ImVec2(right - e, bottom - e), fill, 2);
    } else {
      draw.AddRectFilled(ImVec2(left + e, top + e), ImVec2(divider - e, bottom - e), fill, 2);
    }
  }
  // Inside the edge: the stroke's middle lies half its width in.
  const float half = item.stroke_width / 2;
  // The rounding applies to the stroke's middle; less half the stroke, it leaves the outer edge a
  // radius of 4.
  draw.AddRect(ImVec2(left + half, top + half), ImVec2(right - half, bottom - half), k, 4 - half, ImDrawFlags_None,
               item.stroke_width);
  draw.AddLine(ImVec2(divider, top + 0.2f * s), ImVec2(divider, bottom - 0.2f * s), k, item.stroke_width);
}

}  // namespace

std::vector<ImVec2> native_titlebar_moon_icon_outer_points(ImVec2 center, float icon_size) {
  const ImVec2 arc = moon_arc_center(center);
  const float radius = 0.39f * icon_size;
  std::vector<ImVec2> points;
  points.reserve(kMoonPoints);
  for (int i = 0; i < kMoonPoints; ++i) {
    // Dividing by one less than the count puts the first and last points exactly on the arc's
    // ends, which the inner edge takes as its tips.
    const float t = static_cast<float>(i) / static_cast<float>(kMoonPoints - 1);
    const float a = kMoonArcStart * (1 - t) + kMoonArcEnd * t;
    points.emplace_back(arc.x + radius * std::cos(a), arc.y + radius * std::sin(a));
  }
  return points;
}

std::vector<ImVec2> native_titlebar_moon_icon_inner_points(ImVec2 center, float icon_size) {
  const std::vector<ImVec2> outer = native_titlebar_moon_icon_outer_points(center, icon_size);
  const ImVec2 p = outer.front();
  const ImVec2 q = outer.back();
  std::vector<ImVec2> points;
  points.reserve(kMoonPoints);
  for (int i = 0; i < kMoonPoints; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(kMoonPoints - 1);
    // The sine is 0 at both ends, so the edges meet in points, and largest halfway. At size 16 the
    // inner edge is pushed left by up to about 3.5, leaving the crescent about 5 thick in the
    // middle.
    const float bulge = 0.22f * icon_size * std::sin(std::numbers::pi_v<float> * t);
    points.emplace_back(p.x + t * (q.x - p.x) - bulge, p.y + t * (q.y - p.y));
  }
  return points;
}

std::optional<NativeWidgetResponse> native_add_titlebar_update_badge(const NativeUpdateState& update) {
  const std::optional<std::string> label = update.badge_label();
  // Nothing is submitted without a label, and the empty result tells the caller so.
  if (!label) return std::nullopt;
  const ImU32 link = native_imgui_color_u32(native_current_windows11_visuals().hyperlink);
  ImGui::PushStyleColor(ImGuiCol_Text, link);
  ImGui::PushStyleColor(ImGuiCol_Border, link);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 9);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  // Held in an optional so the small text can end before the tooltip is drawn; built in place
  // because the scope cannot be copied.
  std::optional<NativeTextSizeScope> size(std::in_place, 12.0f);
  const bool clickable = update.badge_clickable();
  // While downloading or restarting the badge only answers hovering.
  if (!clickable) {
    // A press then looks the same as hovering. The pop after the button must hang on the same
    // condition to keep the colour stack balanced.
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered));
  }
  // The whole string is hashed, label included, so the badge gets a new id when its label changes.
  const std::string text = *label + "##titlebar-update-badge";
  const bool clicked = ImGui::Button(text.c_str());
  if (!clickable) ImGui::PopStyleColor();
  size.reset();
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(2);
  NativeWidgetResponse response = native_last_item_response(clicked && clickable);
  if (clickable && ImGui::IsItemHovered()) {
    const std::string tooltip =
        native_format_text("update.badge.tooltip", {{"version", native_update_version_text(update.version)}});
    ImGui::SetTooltip("%s", tooltip.c_str());
  }
  native_button_accessibility(response.id, *label, true);
  return response;
}

NativeWidgetResponse native_add_titlebar_theme_toggle_button(const NativeTitlebarButtonItem& item) {
  NativeWidgetResponse response = add_icon_button(item);
  if (!response.visible) return response;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // The last argument intersects this with the clip rectangle already in force, so the glyph
  // cannot spill past the window's own clipping either.
  draw.PushClipRect(response.min, response.max, true);
  // The sun stands for an active item, the moon for an inactive one.
  if (item.active) {
    draw_sun(draw, response.center(), item.icon_size, item.stroke_width, response.state_text_color());
  } else {
    draw_moon(draw, response.center(), item.icon_size, response.state_text_color());
  }
  draw.PopClipRect();
  return response;
}

NativeWidgetResponse native_add_titlebar_preview_pane_toggle_button(const NativeTitlebarButtonItem& item) {
  NativeWidgetResponse response = add_icon_button(item);
  if (!response.visible) return response;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.PushClipRect(response.min, response.max, true);
  draw_pane_glyph(draw, response.center(), item, true, response.state_text_color());
  draw.PopClipRect();
  return response;
}

NativeWidgetResponse native_add_titlebar_navigation_pane_toggle_button(const NativeTitlebarButtonItem& item) {
  NativeWidgetResponse response = add_icon_button(item);
  if (!response.visible) return response;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  draw.PushClipRect(response.min, response.max, true);
  draw_pane_glyph(draw, response.center(), item, false, response.state_text_color());
  draw.PopClipRect();
  return response;
}

std::optional<NativeWidgetResponse> native_add_titlebar_caption_response(float available_width) {
  const float width = std::max(available_width, 0.0f);
  // Written as a negation to refuse NaN too, which std::max passes on in this argument order.
  // ImGui asserts that an invisible button has no zero side.
  if (!(width > 0)) return std::nullopt;
  const bool clicked = ImGui::InvisibleButton("##titlebar-caption", ImVec2(width, native_scaled(30)));
  NativeWidgetResponse response = native_last_item_response(clicked);
  // Not a control a screen reader should stop on.
  native_accessibility_tree().node(response.id).hidden = true;
  return response;
}

float native_titlebar_tab_bar_leading_space(const std::optional<NativeTitlebarWindowButtons>& buttons,
                                            float zoom_factor) {
  // The window manager draws the buttons in its own frame: no room is left.
  if (!buttons) return 0;
  constexpr float kUnreadButtons = 86;
  const float width = buttons->zoom_button_right_edge + buttons->close_button_x;
  // A right edge of 72 and a close_button_x of 20 give 92; at a zoom of 2 that is 46, and 54 with
  // the margin. A zoom below 1 counts as 1.
  const float points = width / std::max(zoom_factor, 1.0f);
  // Zero, negative, infinite or NaN results fall through to the fixed width, which gets neither
  // the margin nor the zoom.
  if (points > 0 && std::isfinite(points)) return points + 8;
  return kUnreadButtons;
}

}  // namespace quillmere::native
