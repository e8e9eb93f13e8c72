/*
 * Paints the icon at the start of a file row, either a picture from the texture source or a shape
 * drawn from lines and fills. The row function reserves a clickable box, and if it is visible
 * passes its corner to the painter, which asks the source for a picture and falls back to the
 * drawn icon. Either way a link or shortcut gets an arrow badge on top, painted last. Drawn shapes
 * use unscaled sizes and are enlarged as a whole, while pictures and badges are given sizes
 * already scaled.
 */
#include "native/file_list/row_icons.h"

#include <algorithm>
#include <array>
#include <cfloat>

#include "native/file_list/item_picture_rules.h"
#include "native/theme/ui_scale.h"
#include "shell/text_drawing.h"
#include "text/utf8.h"

namespace quillmere::native {

NativeRowIconVisual native_row_icon_visual(FileKind kind) {
  switch (kind) {
    case FileKind::Folder: return {18, 16, {74, 169, 218, 255}, {31, 111, 160, 255}, {135, 207, 244, 255}};
    case FileKind::Image: return {16, 18, {250, 252, 255, 255}, {79, 102, 126, 255}, {36, 150, 103, 255}};
    case FileKind::Document: return {16, 18, {250, 252, 255, 255}, {82, 96, 112, 255}, {58, 126, 198, 255}};
    case FileKind::SourceCode: return {16, 18, {247, 251, 255, 255}, {56, 98, 134, 255}, {13, 132, 183, 255}};
    case FileKind::Archive: return {16, 18, {244, 246, 248, 255}, {90, 96, 104, 255}, {184, 133, 37, 255}};
    // Leaves the switch for the neutral look below, which a value outside the listed kinds would
    // get too.
    case FileKind::Other: break;
  }
  return {16, 18, {249, 250, 252, 255}, {103, 111, 122, 255}, {125, 134, 145, 255}};
}

bool native_row_icon_shows_shortcut_overlay(const FileEntry& entry) {
  // A folder whose name happens to end in .lnk is not a shortcut file.
  if (entry.is_dir) return false;
  const std::optional<std::string_view> extension = entry.extension();
  // The length is tested first, so only extensions of three characters are lowercased. Any mix of
  // case matches.
  return extension && extension->size() == 3 && ascii_lower(*extension) == "lnk";
}

bool native_row_icon_shows_link_overlay(const FileEntry& entry) {
  // An entry whose symlink state is not known counts as not being one.
  return entry.is_symlink.value_or(false) || entry.is_alias || native_row_icon_shows_shortcut_overlay(entry);
}

namespace {

ImU32 u32(NativeColor color) { return native_imgui_color_u32(color); }

void paint_folder(ImDrawList& draw, ImVec2 at, const NativeRowIconVisual& v) {
  // The tab behind the body, then the body and a light band along its top.
  draw.AddRectFilled({at.x, at.y}, {at.x + 8, at.y + 4}, u32(v.fill), 1.5f);
  draw.AddRect({at.x, at.y}, {at.x + 8, at.y + 4}, u32(v.outline), 1.5f);
  const ImVec2 body_min(at.x, at.y + 2);
  const ImVec2 body_max(at.x + v.body_width, at.y + v.body_height);
  draw.AddRectFilled(body_min, body_max, u32(v.fill), 2);
  // The band lies one unit inside the body, and the outline is drawn after it, so the border stays
  // unbroken.
  draw.AddRectFilled({body_min.x + 1, body_min.y + 1}, {body_max.x - 1, body_min.y + 4}, u32(v.accent), 1);
  draw.AddRect(body_min, body_max, u32(v.outline), 2);
}

void paint_file(ImDrawList& draw, ImVec2 at, FileKind kind, const NativeRowIconVisual& v) {
  // A sheet with a folded corner; the accent tells the kind.
  const float w = v.body_width, h = v.body_height, fold = 5;
  // The corners run in order round the sheet, with the top right one cut off. The shape has to
  // stay convex for the fill call.
  const ImVec2 sheet[] = {
      {at.x, at.y}, {at.x + w - fold, at.y}, {at.x + w, at.y + fold}, {at.x + w, at.y + h}, {at.x, at.y + h}};
  draw.AddConvexPolyFilled(sheet, 5, u32(v.fill));
  draw.AddPolyline(sheet, 5, u32(v.outline), ImDrawFlags_Closed, 1);
  // These two strokes meet inside the sheet and, with the slanted edge of the outline, close the
  // small triangle of the fold.
  draw.AddLine({at.x + w - fold, at.y}, {at.x + w - fold, at.y + fold}, u32(v.outline));
  draw.AddLine({at.x + w - fold, at.y + fold}, {at.x + w, at.y + fold}, u32(v.outline));
  const ImU32 accent = u32(v.accent);
  switch (kind) {
    case FileKind::Image:
      draw.AddTriangleFilled({at.x + 3, at.y + h - 3}, {at.x + 7, at.y + h - 9}, {at.x + 11, at.y + h - 3}, accent);
      draw.AddCircleFilled({at.x + 11, at.y + 8}, 1.8f, accent);
      break;
    case FileKind::Document:
      // With h at 18 the lines lie 7, 10 and 13 below the top; the next, at 16, reaches the limit
      // and is left out.
      for (float y = at.y + 7; y < at.y + h - 2; y += 3) draw.AddLine({at.x + 3, y}, {at.x + w - 3, y}, accent);
      break;
    case FileKind::SourceCode:
      // The temporary array lives until the end of this whole statement, so the pointer from
      // data() holds for the call. The two strokes form a pair of angle brackets.
      draw.AddPolyline(
          std::array<ImVec2, 3>{ImVec2(at.x + 6, at.y + 7), ImVec2(at.x + 3, at.y + 10), ImVec2(at.x + 6, at.y + 13)}
              .data(),
          3, accent, ImDrawFlags_None, 1.5f);
      draw.AddPolyline(
          std::array<ImVec2, 3>{ImVec2(at.x + 10, at.y + 7), ImVec2(at.x + 13, at.y + 10), ImVec2(at.x + 10, at.y + 13)}
              .data(),
          3, accent, ImDrawFlags_None, 1.5f);
      break;
    case FileKind::Archive:
      // With h at 18 the marks start 2, 5, 8 and 11 below the top. The last one ends at 12.5,
      // where the block drawn next, from 12 to 16, covers its end.
      for (float y = at.y + 2; y < at.y + h - 6; y += 3) {
        draw.AddRectFilled({at.x + 6, y}, {at.x + 8, y + 1.5f}, accent);
      }
      draw.AddRectFilled({at.x + 5, at.y + h - 6}, {at.x + 9, at.y + h - 2}, accent, 1);
      break;
    // Folders are sent to paint_folder by the caller below, so in practice this line serves the
    // other kind; the label keeps the switch complete.
    case FileKind::Folder:
    case FileKind::Other: draw.AddLine({at.x + 3, at.y + h - 4}, {at.x + w - 3, at.y + h - 4}, accent); break;
  }
}

}  // namespace

void paint_native_shortcut_overlay(ImDrawList& draw, const NativeRect& icon, float scale,
                                   const std::optional<NativeIconTexture>& arrow) {
  const NativeShortcutBadgeGeometry geometry = native_shortcut_badge_geometry(icon, scale);
  const ImVec2 min(geometry.badge.min_x, geometry.badge.min_y), max(geometry.badge.max_x, geometry.badge.max_y);
  draw.AddRectFilled(min, max, IM_COL32(238, 238, 238, 238), geometry.corner_radius);
  // Drawn half a unit inside the badge on each side, so the border does not spill over the filled
  // area.
  draw.AddRect(ImVec2(min.x + 0.5f, min.y + 0.5f), ImVec2(max.x - 0.5f, max.y - 0.5f), IM_COL32(158, 162, 168, 255),
               geometry.corner_radius);
  const ImU32 ink = IM_COL32(28, 34, 42, 255);
  // A given arrow texture is fitted into the badge and tinted with the ink; without one, a text
  // arrow in the same ink takes its place.
  if (arrow) {
    const NativeRect at =
        native_thumbnail_file_icon_overlay_asset_display_rect(geometry.badge, arrow->size.x, arrow->size.y);
    draw.AddImage(arrow->id, ImVec2(at.min_x, at.min_y), ImVec2(at.max_x, at.max_y), ImVec2(0, 0), ImVec2(1, 1), ink);
    return;
  }
  ImFont* font = ImGui::GetFont();
  const char* glyph = "\xE2\x86\x97";  // U+2197
  // No width limit and no wrapping, so this is the glyph's size on one line, used to centre it in
  // the badge.
  const ImVec2 size = font->CalcTextSizeA(geometry.font_size, FLT_MAX, 0, glyph);
  shell::draw_text(draw, font, geometry.font_size, ImVec2((min.x + max.x - size.x) / 2, (min.y + max.y - size.y) / 2),
                   ink, glyph);
}

namespace {

// The row icon's box on screen, at the present interface scale, for placing the badge.
NativeRect box_at(ImVec2 min) {
  const float box = native_row_icon_box_at(native_ui_scale());
  return {min.x, min.y, min.x + box, min.y + box};
}

}  // namespace

float native_row_icon_box_at(float scale) { return native_scaled(native_row_icon_box, scale); }

void paint_native_row_icon(ImDrawList& draw, ImVec2 min, const FileEntry& entry) {
  // Drawn at its sizes of 100 % and grown about the box's corner.
  std::optional<NativeScaledDrawing> grow(std::in_place, draw, min);
  // The directory flag wins over the entry's kind, so a directory is painted as a folder whatever
  // kind it carries.
  const FileKind kind = entry.is_dir ? FileKind(FileKind::Folder) : entry.kind;
  const NativeRowIconVisual visual = native_row_icon_visual(kind);
  // Centres the body in the unscaled box, since the enlargement applies to the offset as well.
  const ImVec2 at(min.x + (native_row_icon_box - visual.body_width) / 2,
                  min.y + (native_row_icon_box - visual.body_height) / 2);
  if (kind == FileKind::Folder) {
    paint_folder(draw, at, visual);
  } else {
    paint_file(draw, at, kind, visual);
  }
  // Ends the enlargement before the badge is painted. The badge's box and scale already include
  // the interface scale and would otherwise be enlarged twice.
  grow.reset();
  if (native_row_icon_shows_link_overlay(entry)) {
    paint_native_shortcut_overlay(draw, box_at(min), native_row_icon_shortcut_scale * native_ui_scale());
  }
}

void paint_file_row_icon_with(ImDrawList& draw, ImVec2 min, const FileEntry& entry,
                              NativeRowIconTextureSource* source) {
  std::optional<NativeRowIconTexture> picture;
  if (source != nullptr) picture = source->texture_for(entry);
  // With no source, or no picture from it, the drawn icon is used. That call paints its own badge,
  // so returning here avoids a second one.
  if (!picture) {
    paint_native_row_icon(draw, min, entry);
    return;
  }
  // Fitted into the 18-point square in the box's middle, its aspect kept.
  const float scale = native_ui_scale();
  const float box = native_row_icon_box_at(scale);
  // The lower limit of 1 prevents a division by zero for an empty picture. With a side of 18, a
  // picture of 64 by 32 becomes 18 by 9, and one of 9 by 9 is enlarged to 18 by 18.
  const float longer = std::max({picture->width, picture->height, 1.0f});
  const float side = native_scaled(18, scale);
  const float w = picture->width * side / longer, h = picture->height * side / longer;
  const ImVec2 at(min.x + (box - w) / 2, min.y + (box - h) / 2);
  draw.AddImage(picture->texture, at, {at.x + w, at.y + h}, {0, 0}, {1, 1}, picture->tint);
  // The source cannot be null here, as the picture came from it.
  if (native_row_icon_shows_link_overlay(entry)) {
    paint_native_shortcut_overlay(draw, box_at(min), native_row_icon_shortcut_scale * scale,
                                  source->shortcut_overlay());
  }
}

bool show_file_row_icon(const FileEntry& entry, NativeRowIconTextureSource* source) {
  // Read before the button is added, because the button moves the cursor on.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const float box = native_row_icon_box_at(native_ui_scale());
  // Added even for a row out of view, so the layout keeps its space. The label is the same for
  // each row, so the caller must have a separate ID in force per row. The result is true when
  // either mouse button completes a click on it.
  const bool released = ImGui::InvisibleButton("##row-icon", {box, box},
                                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  // Only a row on screen asks for its picture.
  if (!ImGui::IsItemVisible()) return released;
  paint_file_row_icon_with(*ImGui::GetWindowDrawList(), min, entry, source);
  return released;
}

}  // namespace quillmere::native
