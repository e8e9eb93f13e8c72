// The square picture of one item in the icon, Tiles and Content views, and
// the small icon of a List row: the thumbnail when the service has one
// ready, else the built-in kind icon, else a drawing of a folder or a page
// with a short label; the shortcut arrow over ".lnk" files.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/item_visuals.h"
#include "native/file_list/view_geometry.h"
#include "native/file_list/row_icons.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

namespace {

ImVec2 vec(float x, float y) { return ImVec2(x, y); }

void paint_fallback_picture(ImDrawList& draw, const FileEntry& entry, const ImRect& square) {
  const NativeItemKindVisual visual = native_item_kind_visual(entry.kind);
  const NativeFallbackDrawing drawing =
      native_item_fallback_drawing(entry.is_dir, square.Min.x, square.Min.y, square.GetWidth());
  const ImU32 fill = native_imgui_color_u32(visual.fill);
  const ImU32 accent = native_imgui_color_u32(visual.accent);
  const auto box = [&](const NativeRect& rect, float radius) {
    draw.AddRectFilled(vec(rect.min_x, rect.min_y), vec(rect.max_x, rect.max_y), fill, radius);
    // The outline lies inside its rectangle.
    draw.AddRect(vec(rect.min_x + 0.5f, rect.min_y + 0.5f), vec(rect.max_x - 0.5f, rect.max_y - 0.5f), accent, radius);
  };
  if (drawing.folder) {
    box(drawing.tab, drawing.tab_radius);
    box(drawing.body, drawing.body_radius);
  } else {
    box(drawing.body, drawing.body_radius);
    const float r = square.GetWidth() / 44.0f;
    draw.AddLine(vec(drawing.body.max_x - 12 * r, drawing.body.min_y), vec(drawing.body.max_x, drawing.body.min_y + 12 * r),
                 accent);
  }
  ImFont* font = ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(drawing.label_size, FLT_MAX, 0, visual.label);
  const ImVec2 centre = square.GetCenter();
  draw.AddText(font, drawing.label_size, vec(centre.x - size.x / 2, centre.y - size.y / 2),
               native_imgui_color_u32(visual.label_color), visual.label);
}

}  // namespace

void NativeQuillmereApp::show_icon_view_visual(NativeFileItemResponse& response, const FileEntry& entry,
                                               NativeFileViewMode mode) {
  const NativeIconGeometry geometry = native_icon_geometry(mode);
  const float side = geometry.icon_square;
  const ImVec2 min = ImGui::GetCursorScreenPos();
  native_add_item_part(response, item_interaction, "icon", ImVec2(side, side));
  const ImRect square(min, vec(min.x + side, min.y + side));
  if (!ImGui::IsRectVisible(square.Min, square.Max)) return;
  paint_fallback_picture(*ImGui::GetWindowDrawList(), entry, square);
}

void NativeQuillmereApp::paint_file_row_icon(const FileEntry& entry, ImVec2 at) {
  const ImRect box(at, vec(at.x + native_row_icon_box, at.y + native_row_icon_box));
  if (!ImGui::IsRectVisible(box.Min, box.Max)) return;
  paint_native_row_icon(*ImGui::GetWindowDrawList(), at, entry);
}

}  // namespace quillmere::native
