// The square picture of one item in the icon, Tiles, Content and Gallery
// views, and the small icon of a Details or List row: the thumbnail when the
// service has one ready, else the theme's folder icon for a folder, else the
// built-in kind icon, else a drawing of a folder or a page with a short
// label; the kind badge on small thumbnails and the shortcut arrow over
// ".lnk" files. Only what is on screen asks the service, which never waits.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/item_picture_rules.h"
#include "native/file_list/item_visuals.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/file_list/row_icons.h"
#include "native/file_list/view_geometry.h"
#include "native/preview_details/thumbnail_requests.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "native/toolbar/file_kind_icons.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace {

ImVec2 vec(float x, float y) { return ImVec2(x, y); }
ImTextureID texture_of(std::uintptr_t id) { return reinterpret_cast<ImTextureID>(id); }
NativeRect rect_of(const ImRect& rect) { return {rect.Min.x, rect.Min.y, rect.Max.x, rect.Max.y}; }

// A scale of zero or less, or one that isn't finite, counts as 1, so callers always get a usable
// factor.
float pixels_per_point() {
  const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
  return scale > 0 && std::isfinite(scale) ? scale : 1.0f;
}

// A picture of w x h pixels scaled so its longer side is `side`, centred on `centre`.
ImRect fitted(ImVec2 centre, float side, float width, float height) {
  // The floor of 1 prevents a division by zero for an empty picture. For a side of 48, a 256 x 128
  // picture is scaled by 0.1875 to 48 x 24, and a 16 x 16 one is enlarged to fill the side.
  const float scale = side / std::max({width, height, 1.0f});
  const float w = width * scale, h = height * scale;
  return ImRect(vec(centre.x - w / 2, centre.y - h / 2), vec(centre.x + w / 2, centre.y + h / 2));
}

// Needs no texture, just filled shapes, lines and the current font, so it can be drawn when every
// other source has failed. A directory takes the folder's colours and label whatever its `kind`
// says.
void paint_fallback_picture(ImDrawList& draw, const FileEntry& entry, const ImRect& square) {
  const NativeItemKindVisual visual = native_item_kind_visual(entry.is_dir ? FileKind(FileKind::Folder) : entry.kind);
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
    // The tab goes first so that the body covers it where they overlap.
    box(drawing.tab, drawing.tab_radius);
    box(drawing.body, drawing.body_radius);
  } else {
    box(drawing.body, drawing.body_radius);
    // Lengths are in 44ths of the square: in a square of 88, r is 2, and the line cuts the page's
    // top-right corner from 24 left of it to 24 below it.
    const float r = square.GetWidth() / 44.0f;
    draw.AddLine(vec(drawing.body.max_x - 12 * r, drawing.body.min_y), vec(drawing.body.max_x, drawing.body.min_y + 12 * r),
                 accent);
  }
  ImFont* font = ImGui::GetFont();
  // Measured at the label's own size, not the current font size, with no width limit or wrapping.
  // The label is centred on the whole square, not on the body.
  const ImVec2 size = font->CalcTextSizeA(drawing.label_size, FLT_MAX, 0, visual.label);
  const ImVec2 centre = square.GetCenter();
  shell::draw_text(draw, font, drawing.label_size, vec(centre.x - size.x / 2, centre.y - size.y / 2),
                   native_imgui_color_u32(visual.label_color), visual.label);
}

// The kind's badge in the bottom-right corner of a small thumbnail: its
// built-in icon, else its glyph.
void paint_kind_badge(ImDrawList& draw, const FileEntry& entry, const ImRect& square, float ratio,
                      const std::optional<NativeIconTexture>& icon) {
  const NativeRect badge = native_thumbnail_kind_badge_rect(rect_of(square), ratio);
  const ImVec2 min(badge.min_x, badge.min_y), max(badge.max_x, badge.max_y);
  draw.AddRectFilled(min, max, IM_COL32(232, 232, 232, 232), 3);
  draw.AddRect(vec(min.x + 0.5f, min.y + 0.5f), vec(max.x - 0.5f, max.y - 0.5f), IM_COL32(188, 190, 194, 255), 3);
  const ImU32 ink = IM_COL32(32, 36, 40, 255);
  if (icon) {
    const NativeRect at = native_thumbnail_file_icon_overlay_asset_display_rect(badge, icon->size.x, icon->size.y);
    // The ink colour is passed as a tint, which multiplies the icon's own colours.
    draw.AddImage(icon->id, vec(at.min_x, at.min_y), vec(at.max_x, at.max_y), vec(0, 0), vec(1, 1), ink);
    return;
  }
  const std::string glyph = native_file_icon_for_kind(entry.kind).glyph;
  // The glyph shrinks with the drawing but never grows past 10: a ratio of 0.5 gives 5, a ratio of
  // 2 still gives 10.
  const float font_size = 10 * std::min(ratio, 1.0f);
  ImFont* font = ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(font_size, FLT_MAX, 0, glyph.c_str());
  shell::draw_text(draw, font, font_size, vec((min.x + max.x - size.x) / 2, (min.y + max.y - size.y) / 2), ink,
                   glyph.c_str());
}

// The rows' pictures, asked of the window while a row is drawn.
class WindowRowIcons final : public NativeRowIconTextureSource {
 public:
  // Holds a plain reference to the window, so a source must not outlive it. Those made below are
  // locals that last for one call.
  explicit WindowRowIcons(NativeQuillmereApp& app) : app_(app) {}
  std::optional<NativeRowIconTexture> texture_for(const FileEntry& entry) override {
    return app_.row_icon_picture(entry);
  }
  std::optional<NativeIconTexture> shortcut_overlay() override {
    return app_.icon_textures.texture_for_asset(NativeFileListRowIconAssetId::ShortcutOverlay);
  }

 private:
  NativeQuillmereApp& app_;
};

}  // namespace

// Gathers what the picture rules need to know. The application-folder test looks at the listing,
// so its answer is kept and reused for each item until the folder or the listing's generation
// changes. The result points into `thumbnails`, so use it at once and don't store it.
NativeItemPictureContext NativeQuillmereApp::item_picture_context() {
  NativeItemPictureState& kept = item_pictures;
  const std::uint64_t generation = state.entries.generation();
  // Either difference is enough to test again. Both keys are stored together with the new answer,
  // and the folder answers held by `thumbnails` are dropped at the same moment, so none carries
  // over from the earlier listing.
  if (kept.tested_generation != generation || kept.tested_folder != state.current_path) {
    kept.tested_folder = state.current_path;
    kept.tested_generation = generation;
    kept.application_folder =
        native_should_use_fast_application_folder_listing(state.current_path, state.entries.list());
    thumbnails.forget_folder_answers();
  }
  return {.location = location_kind,
          .always_icons = folder_options.folder_options_view.always_icons,
          .application_folder = kept.application_folder,
          .folder_entry_count = state.entries.size(),
          .folder_icons = &thumbnails.folder_icons};
}

// Keeps one request per pixel size and asks for its texture on each call, so a picture that isn't
// ready now can still appear in a later frame.
std::optional<NativeThumbnailAnswer> NativeQuillmereApp::generic_folder_icon(std::uint32_t pixels) {
  // The new slot starts empty. If the temporary folder or the request can't be had, it stays
  // empty, and later calls for that size return nothing without trying again.
  auto [at, added] = item_pictures.folder_icon_requests.try_emplace(pixels);
  if (added) {
    // One plain folder stands for all: one picture per size, whatever the folder.
    std::error_code error;
    // The error_code form reports a missing temporary folder without throwing in the middle of a
    // frame.
    const std::filesystem::path plain = std::filesystem::temp_directory_path(error);
    if (!error) {
      Result<NativeThumbnailRequest> request = native_thumbnail_request_for_source_path_with_resource_and_version(
          plain, thumbnails.root(), NativeThumbnailMode::Icon, pixels, std::nullopt, std::nullopt);
      if (request) at->second = std::move(*request);
    }
  }
  if (!at->second) return std::nullopt;
  return thumbnails.texture_for_request(*at->second);
}

// Tries the sources in order and stops at the first that yields a picture; one that isn't ready
// simply lets the next one stand in for this frame. It only draws and submits no item, so callers
// reserve the space themselves. The drawn size comes from `mode`, so `square` should have that
// mode's side.
void NativeQuillmereApp::paint_item_picture(const FileEntry& entry, NativeFileViewMode mode, const ImRect& square) {
  // This must stay ahead of everything that asks for a thumbnail or texture, or scrolled-out items
  // would cause requests too.
  if (!ImGui::IsRectVisible(square.Min, square.Max)) return;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const NativeIconGeometry geometry = native_icon_geometry(mode, native_ui_scale());
  const float side = geometry.icon_square;
  const float ratio = geometry.drawing_ratio;
  const ImVec2 centre = square.GetCenter();
  const NativeItemPictureContext context = item_picture_context();
  // Called after the picture on every path that draws one, because later draw commands lie on top
  // of earlier ones.
  const auto overlay = [&] {
    if (!native_row_icon_shows_link_overlay(entry)) return;
    paint_native_shortcut_overlay(draw, rect_of(square), ratio,
                                  icon_textures.texture_for_asset(NativeFileListRowIconAssetId::ShortcutOverlay));
  };

  if (native_item_visual_asks_thumbnail(entry, entry_is_git_checkout_excluded(entry), context)) {
    if (const std::optional<NativeThumbnailRequest>& request =
            thumbnails.icon_request_for(entry, geometry.thumbnail_request_pixels)) {
      const std::optional<NativeThumbnailAnswer> picture = thumbnails.texture_for_request(*request);
      // A picture that is too small counts as none, and the item falls through to its icon. The
      // longer side is what is tested, so a long, thin picture can still pass.
      if (picture && std::max(picture->width, picture->height) >= native_smallest_item_thumbnail_pixels) {
        const NativeRect at = native_fit_texture_in_square(rect_of(square), picture->width, picture->height,
                                                           pixels_per_point());
        draw.AddImageRounded(texture_of(picture->texture_id), vec(at.min_x, at.min_y), vec(at.max_x, at.max_y),
                             vec(0, 0), vec(1, 1), IM_COL32_WHITE, geometry.thumbnail_corner_radius);
        if (native_thumbnail_shows_kind_badge(entry, folder_options.folder_options_view.always_icons,
                                              folder_options.folder_options_view.thumbnail_icons,
                                              file_view.view_mode)) {
          paint_kind_badge(draw, entry, square, ratio,
                           icon_textures.texture_for_asset(native_row_icon_asset_for_kind(entry.kind)));
        }
        overlay();
        return;
      }
    }
  }
  // Reached by folders with no usable thumbnail of their own. The shared icon keeps its own
  // colours, whereas the built-in one below is tinted.
  if (entry.is_dir) {
    if (const std::optional<NativeThumbnailAnswer> folder = generic_folder_icon(geometry.thumbnail_request_pixels)) {
      const ImRect at = fitted(centre, side, folder->width, folder->height);
      draw.AddImage(texture_of(folder->texture_id), at.Min, at.Max);
      overlay();
      return;
    }
  }
  // The kind's built-in icon at the square's pixel size, in its accent colour.
  const FileKind kind = entry.is_dir ? FileKind(FileKind::Folder) : entry.kind;
  // The size asked for is in pixels, the side in points together with the display scale, while the
  // result is still fitted to the side in points.
  if (const std::optional<NativeIconTexture> icon = icon_textures.texture_for_asset_sized(
          native_row_icon_asset_for_kind(kind), native_builtin_icon_pixels(side, pixels_per_point()))) {
    const ImRect at = fitted(centre, side, icon->size.x, icon->size.y);
    draw.AddImage(icon->id, at.Min, at.Max, vec(0, 0), vec(1, 1),
                  native_imgui_color_u32(native_item_kind_visual(kind).accent));
    overlay();
    return;
  }
  paint_fallback_picture(draw, entry, square);
  overlay();
}

// The cursor is read first, because adding the part moves it, and the picture is then painted at
// the remembered place. The added part is what joins the tile's response.
void NativeQuillmereApp::show_icon_view_visual(NativeFileItemResponse& response, const FileEntry& entry,
                                               NativeFileViewMode mode) {
  const float side = native_icon_geometry(mode, native_ui_scale()).icon_square;
  const ImVec2 min = ImGui::GetCursorScreenPos();
  native_add_item_part(response, item_interaction, "icon", ImVec2(side, side));
  paint_item_picture(entry, mode, ImRect(min, vec(min.x + side, min.y + side)));
}

// For places where the picture should only be seen: a dummy takes up the room and no part is added
// to any response.
void NativeQuillmereApp::show_item_picture_at_cursor(const FileEntry& entry, NativeFileViewMode mode) {
  const float side = native_icon_geometry(mode, native_ui_scale()).icon_square;
  const ImVec2 min = ImGui::GetCursorScreenPos();
  paint_item_picture(entry, mode, ImRect(min, vec(min.x + side, min.y + side)));
  ImGui::Dummy(ImVec2(side, side));
}

// Follows the same order as paint_item_picture, but hands back a texture instead of drawing it and
// sets no smallest size for thumbnails. An empty result leaves the choice of a substitute to the
// caller.
std::optional<NativeRowIconTexture> NativeQuillmereApp::row_icon_picture(const FileEntry& entry) {
  if (native_row_icon_asks_thumbnail(entry, entry_is_git_checkout_excluded(entry), item_picture_context())) {
    if (const std::optional<NativeThumbnailRequest>& request =
            thumbnails.icon_request_for(entry, native_row_icon_thumbnail_pixels)) {
      if (const std::optional<NativeThumbnailAnswer> picture = thumbnails.texture_for_request(*request)) {
        return NativeRowIconTexture{texture_of(picture->texture_id), picture->width, picture->height};
      }
    }
  }
  if (entry.is_dir) {
    if (const std::optional<NativeThumbnailAnswer> folder = generic_folder_icon(native_row_icon_folder_pixels)) {
      return NativeRowIconTexture{texture_of(folder->texture_id), folder->width, folder->height};
    }
  }
  // The kind's built-in icon in its outline colour.
  const FileKind kind = entry.is_dir ? FileKind(FileKind::Folder) : entry.kind;
  if (const std::optional<NativeIconTexture> icon =
          icon_textures.texture_for_asset(native_row_icon_asset_for_kind(kind))) {
    // The tint is given here alone; thumbnails and the folder picture leave that field at its
    // default.
    return NativeRowIconTexture{icon->id, icon->size.x, icon->size.y,
                                native_imgui_color_u32(native_row_icon_visual(kind).outline)};
  }
  return std::nullopt;
}

// The source lives on this stack frame, so its pointer is good only until the call returns.
bool NativeQuillmereApp::show_entry_row_icon(const FileEntry& entry) {
  WindowRowIcons source(*this);
  return show_file_row_icon(entry, &source);
}

// Paints at a given point without touching the cursor or submitting an item. The box is needed
// just for the visibility test, which comes first so that a row out of sight asks for no texture.
void NativeQuillmereApp::paint_file_row_icon(const FileEntry& entry, ImVec2 at) {
  const float side = native_row_icon_box_at(native_ui_scale());
  const ImRect box(at, vec(at.x + side, at.y + side));
  if (!ImGui::IsRectVisible(box.Min, box.Max)) return;
  WindowRowIcons source(*this);
  paint_file_row_icon_with(*ImGui::GetWindowDrawList(), at, entry, &source);
}

}  // namespace quillmere::native
