/*
 * Draws small vector icons by file kind and the badge that marks shortcut files. For a row icon,
 * the kind first becomes a set of colours and a body size, and the painter then centres that body
 * in the given rectangle and draws on it with fixed point offsets. For a badge, the entry's name
 * decides whether there is one, its rectangle is derived from the icon's, and a texture or else a
 * text glyph goes inside. Nothing is kept between calls; everything goes straight into the
 * caller's draw list, so later shapes cover earlier ones.
 */
#include "native/preview_details/row_fallback_icons.h"

#include <algorithm>
#include <cmath>

#include "native/toolbar/file_kind_icons.h"
#include "paths/path_parts.h"

namespace quillmere::native {
namespace {

ImVec2 v(float x, float y) { return ImVec2(x, y); }
ImU32 c(NativeColor color) { return native_imgui_color_u32(color); }

// A 1-point outline inside the rectangle.
void outline_inside(ImDrawList& draw, const NativeRect& r, NativeColor color, float radius) {
  draw.AddRect(v(r.min_x + 0.5f, r.min_y + 0.5f), v(r.max_x - 0.5f, r.max_y - 0.5f), c(color), radius);
}

}  // namespace

NativeFileListRowFallbackIconVisual native_file_list_row_fallback_icon_visual(FileKind kind) {
  NativeFileListRowFallbackIconVisual visual;
  visual.kind = kind;
  visual.label = native_file_icon_for_kind(kind).label;
  // The page kinds share this upright body; the folder alone replaces it with one wider than tall.
  visual.body_size = ImVec2(16, 18);
  switch (kind) {
    case FileKind::Folder:
      visual.body_size = ImVec2(18, 16);
      visual.fill = {74, 169, 218, 255}, visual.stroke = {31, 111, 160, 255}, visual.accent = {135, 207, 244, 255};
      break;
    case FileKind::Image:
      visual.fill = {250, 252, 255, 255}, visual.stroke = {79, 102, 126, 255}, visual.accent = {36, 150, 103, 255};
      break;
    case FileKind::Document:
      visual.fill = {250, 252, 255, 255}, visual.stroke = {82, 96, 112, 255}, visual.accent = {58, 126, 198, 255};
      break;
    case FileKind::SourceCode:
      visual.fill = {247, 251, 255, 255}, visual.stroke = {56, 98, 134, 255}, visual.accent = {13, 132, 183, 255};
      break;
    case FileKind::Archive:
      visual.fill = {244, 246, 248, 255}, visual.stroke = {90, 96, 104, 255}, visual.accent = {184, 133, 37, 255};
      break;
    case FileKind::Other:
      visual.fill = {249, 250, 252, 255}, visual.stroke = {103, 111, 122, 255}, visual.accent = {125, 134, 145, 255};
      break;
  }
  return visual;
}

NativeRect paint_native_file_list_row_page_icon(ImDrawList& draw, const NativeRect& rect, NativeColor fill,
                                                NativeColor stroke) {
  draw.AddRectFilled(v(rect.min_x, rect.min_y), v(rect.max_x, rect.max_y), c(fill), 2);
  outline_inside(draw, rect, stroke, 2);
  // The fold is a right triangle with legs of 5 points, painted over the page's top right corner
  // after the fill and outline, so it hides the corner beneath it.
  const ImVec2 a(rect.max_x - 5, rect.min_y);
  const ImVec2 b(rect.max_x, rect.min_y);
  const ImVec2 d(rect.max_x, rect.min_y + 5);
  draw.AddTriangleFilled(a, b, d, c({225, 232, 240, 255}));
  if (stroke.a != 0) draw.AddTriangle(a, b, d, c(stroke), 1);
  draw.AddLine(a, d, c(stroke), 1);
  return rect;
}

void paint_native_file_list_row_fallback_icon(ImDrawList& draw, const NativeRect& rect,
                                              const NativeFileListRowFallbackIconVisual& visual) {
  const float cx = (rect.min_x + rect.max_x) / 2;
  const float cy = (rect.min_y + rect.max_y) / 2;
  // The body keeps its own size whatever the rectangle's, and is only centred in it. In a 20 x 20
  // rectangle at the origin a 16 x 18 page covers 2 to 18 across and 1 to 19 down.
  const NativeRect body{cx - visual.body_size.x / 2, cy - visual.body_size.y / 2, cx + visual.body_size.x / 2,
                        cy + visual.body_size.y / 2};
  const ImU32 accent = c(visual.accent);
  if (visual.kind == FileKind::Folder) {
    const NativeRect tab{body.min_x + 1, body.min_y + 2, body.min_x + 9, body.min_y + 7};
    draw.AddRectFilled(v(tab.min_x, tab.min_y), v(tab.max_x, tab.max_y), accent, 2);
    outline_inside(draw, tab, visual.stroke, 2);
    // These offsets fit the 18 x 16 folder body, leaving half a point at the sides and the bottom,
    // so they must change along with that size. The front starts at 5.5 while the tab ends at 7;
    // painted later, it covers the tab's lower edge.
    const NativeRect front{body.min_x + 0.5f, body.min_y + 5.5f, body.min_x + 17.5f, body.min_y + 15.5f};
    draw.AddRectFilled(v(front.min_x, front.min_y), v(front.max_x, front.max_y), c(visual.fill), 3);
    outline_inside(draw, front, visual.stroke, 3);
    return;
  }
  paint_native_file_list_row_page_icon(draw, body, visual.fill, visual.stroke);
  switch (visual.kind) {
    case FileKind::Image:
      draw.AddCircleFilled(v(body.min_x + 6, body.min_y + 7), 1.3f, accent);
      // Two lines meet in the middle, 3.5 points above their outer ends, to form a peak below the
      // dot.
      draw.AddLine(v(body.min_x + 3, body.max_y - 5), v((body.min_x + body.max_x) / 2, body.max_y - 8.5f), accent, 1.2f);
      draw.AddLine(v((body.min_x + body.max_x) / 2, body.max_y - 8.5f), v(body.max_x - 3, body.max_y - 5), accent,
                   1.2f);
      break;
    case FileKind::Document:
      // The first line, at 7, stays clear of the folded corner, which reaches down to 5.
      for (float dy : {7.0f, 10.0f, 13.0f}) {
        draw.AddLine(v(body.min_x + 3, body.min_y + dy), v(body.max_x - 3, body.min_y + dy), accent, 1);
      }
      break;
    case FileKind::SourceCode: {
      const float ex = cx;
      // The two angle brackets and the slash sit 2 points below the page's centre, away from the
      // fold. The bracket tips reach 7 points to each side, 1 short of the page's edge at 8.
      const float ey = cy + 2;
      draw.AddLine(v(ex - 4.5f, ey - 2.5f), v(ex - 7, ey), accent, 1.2f);
      draw.AddLine(v(ex - 7, ey), v(ex - 4.5f, ey + 2.5f), accent, 1.2f);
      draw.AddLine(v(ex + 4.5f, ey - 2.5f), v(ex + 7, ey), accent, 1.2f);
      draw.AddLine(v(ex + 7, ey), v(ex + 4.5f, ey + 2.5f), accent, 1.2f);
      draw.AddLine(v(ex + 1.5f, ey - 3), v(ex - 1.5f, ey + 3), accent, 1.2f);
      break;
    }
    case FileKind::Archive:
      // Four blocks 1.5 high with gaps of 1 between them: 5 to 6.5, 7.5 to 9, 10 to 11.5 and 12.5
      // to 14. The centre line is drawn after them and so runs over them.
      for (float dy : {5.0f, 7.5f, 10.0f, 12.5f}) {
        draw.AddRectFilled(v(cx - 1.5f, body.min_y + dy), v(cx + 1.5f, body.min_y + dy + 1.5f), accent);
      }
      draw.AddLine(v(cx, body.min_y + 4.5f), v(cx, body.max_y - 2.5f), c(visual.stroke), 0.8f);
      break;
    case FileKind::Other:
      draw.AddLine(v(body.min_x + 3, body.min_y + 9), v(body.max_x - 4, body.min_y + 9), accent, 1);
      break;
    // Folders have already returned above; the case keeps the switch complete over the kinds.
    case FileKind::Folder: break;
  }
}

std::optional<NativeShortcutOverlayVisual> native_shortcut_overlay_visual_for_entry(const FileEntry& entry) {
  if (entry.is_dir) return std::nullopt;
  const std::string_view name = entry.name;
  const std::size_t dot = name.rfind('.');
  // The last dot and exactly three bytes must end the name, which also makes the three index reads
  // below valid. "setup.LNK" has its dot at 5 and a size of 9, so the difference is 4.
  if (dot == std::string_view::npos || name.size() - dot != 4) return std::nullopt;
  const std::string_view extension = name.substr(dot + 1);
  const auto lower = [](char ch) { return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch); };
  if (lower(extension[0]) != 'l' || lower(extension[1]) != 'n' || lower(extension[2]) != 'k') return std::nullopt;
  return NativeShortcutOverlayVisual{};
}

NativeRect native_thumbnail_file_icon_overlay_asset_display_rect(const NativeRect& rect, float w, float h) {
  // A NaN side is left out of the longer side and counts as zero in the result; with both NaN the
  // rectangle shrinks to a point at the centre.
  float m = std::isnan(w) ? h : std::isnan(h) ? w : std::max(w, h);
  if (std::isnan(m)) m = 0;
  const float room = std::max(std::min(rect.width(), rect.height()) - 4, 1.0f);
  // Both sides get the same factor, which keeps the proportions. A 32 x 16 image in a 16 x 16
  // badge has 12 points of room, so the factor is 0.375 and it becomes 12 x 6; an 8 x 8 image gets
  // factor 1. The divisor is at least 1, so an empty image does not divide by zero.
  const float factor = std::min(room, m) / std::max(m, 1.0f);
  const float width = (std::isnan(w) ? 0 : w) * factor;
  const float height = (std::isnan(h) ? 0 : h) * factor;
  const float cx = (rect.min_x + rect.max_x) / 2;
  const float cy = (rect.min_y + rect.max_y) / 2;
  return {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
}

NativeRect native_shortcut_overlay_badge_rect(const NativeRect& icon, const NativeShortcutOverlayVisual& visual,
                                              float scale) {
  // A scale that is not finite counts as 1 and is replaced before the clamp, which would let NaN
  // through. A 16-point badge thus ranges from 11.2 to 22.4 points.
  const float s = std::clamp(std::isfinite(scale) ? scale : 1.0f, 0.7f, 1.4f);
  const float w = visual.size.x * s;
  const float h = visual.size.y * s;
  return {icon.min_x + 1, icon.max_y - 1 - h, icon.min_x + 1 + w, icon.max_y - 1};
}

void paint_native_shortcut_overlay(ImDrawList& draw, const NativeRect& icon, const NativeShortcutOverlayVisual& visual,
                                   std::optional<NativeOverlayTexture> texture, float scale) {
  // This clamp has to match the one in the badge rectangle, or the corner radius and the glyph
  // would no longer follow the badge's size.
  const float s = std::clamp(std::isfinite(scale) ? scale : 1.0f, 0.7f, 1.4f);
  const NativeRect badge = native_shortcut_overlay_badge_rect(icon, visual, scale);
  const float radius = std::min(std::round(3 * s), 255.0f);
  draw.AddRectFilled(v(badge.min_x, badge.min_y), v(badge.max_x, badge.max_y), c(visual.background), radius);
  outline_inside(draw, badge, visual.border, radius);
  if (texture && texture->id != nullptr) {
    // The image is fitted to the badge, not the icon, and is tinted with the glyph colour.
    const NativeRect place = native_thumbnail_file_icon_overlay_asset_display_rect(badge, texture->width, texture->height);
    draw.AddImage(texture->id, v(place.min_x, place.min_y), v(place.max_x, place.max_y), v(0, 0), v(1, 1),
                  c(visual.glyph_color));
    return;
  }
  ImFont* font = ImGui::GetFont();
  const float size = visual.font_size * s;
  // The glyph is measured at the scaled size without a wrap width, so that it can be centred by
  // its real extent.
  const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0, visual.glyph);
  draw.AddText(font, size, v((badge.min_x + badge.max_x - text.x) / 2, (badge.min_y + badge.max_y - text.y) / 2),
               c(visual.glyph_color), visual.glyph);
}

}  // namespace quillmere::native
