// The preview pane's pictures: photos, drawings, documents and HTML pages
// from the thumbnail service with their zoom buttons, a PDF one page at a
// time, and a folder as its icon, name and summary lines. Pictures are only
// asked for: the service makes them on its threads (a cached 320-pixel
// picture is read at once) and the pane says it is preparing meanwhile.

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/row_icons.h"
#include "native/formatting_files/display_names.h"
#include "native/localization/localization.h"
#include "native/preview_details/details_sections.h"
#include "native/preview_details/thumbnail_requests.h"
#include "native/theme/text_size_scope.h"
#include "shell/window_fonts.h"
#include "shell/window_shell.h"

namespace quillmere::native {

namespace {

constexpr std::uint32_t kSmallPreviewSize = 320;
constexpr std::uint32_t kFolderIconSize = 256;
constexpr float kFolderIconGap = 12;
const ImVec2 kZoomButton{44, 26};
constexpr float kZoomButtonsAboveBottom = 36;
constexpr float kSmallestFolderIconPixels = 16;

ImTextureID texture_of(const NativeThumbnailAnswer& picture) {
  return reinterpret_cast<ImTextureID>(picture.texture_id);
}

// The picture scaled so that its larger side is `edge`, centred in the box.
void paint_picture_in_box(ImDrawList& draw, const NativeThumbnailAnswer& picture, ImVec2 min, float edge) {
  const float larger = std::max(picture.width, picture.height);
  if (!(larger > 0)) return;
  const ImVec2 size(picture.width * edge / larger, picture.height * edge / larger);
  const ImVec2 at(min.x + (edge - size.x) / 2, min.y + (edge - size.y) / 2);
  draw.AddImage(texture_of(picture), at, ImVec2(at.x + size.x, at.y + size.y));
}

// The drawn folder of the row icons at the box's size, while the theme's
// folder icon is not there (or the theme has none).
void paint_drawn_folder(ImDrawList& draw, ImVec2 min, float edge) {
  const NativeRowIconVisual visual = native_row_icon_visual(FileKind::Folder);
  const float unit = edge / 18;
  const ImVec2 at(min.x, min.y + (edge - visual.body_height * unit) / 2);
  const auto point = [&](float x, float y) { return ImVec2(at.x + x * unit, at.y + y * unit); };
  const ImU32 fill = native_imgui_color_u32(visual.fill);
  const ImU32 outline = native_imgui_color_u32(visual.outline);
  draw.AddRectFilled(point(0, 0), point(8, 4), fill, 1.5f * unit);
  draw.AddRect(point(0, 0), point(8, 4), outline, 1.5f * unit, 0, unit);
  draw.AddRectFilled(point(0, 2), point(visual.body_width, visual.body_height), fill, 2 * unit);
  draw.AddRectFilled(point(1, 3), point(visual.body_width - 1, 6), native_imgui_color_u32(visual.accent), unit);
  draw.AddRect(point(0, 2), point(visual.body_width, visual.body_height), outline, 2 * unit, 0, unit);
}

// One line centred in the column.
void centered_label(std::string_view text, bool weak) {
  const float width = ImGui::GetContentRegionAvail().x;
  const float text_width = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((width - text_width) / 2, 0.0f));
  if (weak) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  if (weak) ImGui::PopStyleColor();
}

}  // namespace

float NativeQuillmereApp::preview_pixels_per_point() {
  // The drawable's size over the window's, as the shell gives it to ImGui.
  const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
  return std::isfinite(scale) && scale > 0 ? scale : 1.0f;
}

void NativeQuillmereApp::show_image_preview(const FileEntry& entry, const NativeThumbnailRequest& small_request) {
  if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
    // The picture is spoken by the item's name.
    NativeAccessibilityNode& node = tree.node(ImGui::GetID("preview-picture"));
    node.role = NativeAccessibilityRole::Image;
    node.label = native_display_name_for_entry(entry, folder_options.folder_options_view);
    node.identifier = "preview-picture";
  }
  const std::optional<std::pair<std::size_t, std::size_t>> pages = sync_preview_pdf_page(entry);
  ImDrawList& parent_draw = *ImGui::GetWindowDrawList();
  ImVec2 area = ImGui::GetContentRegionAvail();
  area.x = std::max(std::min(area.x, parent_draw.GetClipRectMax().x - parent_draw.GetClipRectMin().x), 0.0f);
  area.y = std::max(std::min(area.y, parent_draw.GetClipRectMax().y - parent_draw.GetClipRectMin().y), 0.0f);
  const float pixels_per_point = preview_pixels_per_point();
  const std::uint32_t size = native_preview_requested_size(area.x, area.y, pixels_per_point);

  const std::filesystem::path& root = thumbnails.root();
  std::optional<NativeThumbnailRequest> large;
  std::optional<NativeThumbnailRequest> small = small_request;
  if (pages) {
    large = native_pdf_page_preview_request_for_entry(entry, root, size, pages->first);
    small = native_pdf_page_preview_request_for_entry(entry, root, kSmallPreviewSize, pages->first);
  } else {
    large = native_preview_thumbnail_request_for_entry_at_size(entry, root, size);
    if (!large) large = native_html_preview_request_for_entry_at_size(entry, root, size);
  }
  // The small picture is read at once from the disk cache and shows while
  // the large one is made. A page's picture costs a renderer start whatever
  // its size: one not on disk yet is not made twice, side by side, which
  // would hold up the large one.
  if (small && large && *large != *small && !pages && native_path_is_html(entry.path())) {
    std::error_code error;
    if (!std::filesystem::exists(small->output_path, error)) small.reset();
  }
  std::optional<NativeThumbnailAnswer> picture;
  if (large) picture = thumbnails.texture_for_request(*large);
  if (!picture && small && !(large && *large == *small)) picture = thumbnails.texture_for_request(*small);
  if (!picture) {
    // Once every picture asked for has failed for good there is none to wait
    // for: the pane says so instead of "being prepared".
    const bool large_gone = !large || thumbnails.service.gave_up_on(*large);
    const bool small_gone = !small || (large && *large == *small) || thumbnails.service.gave_up_on(*small);
    show_centered_preview_message(
        native_text(large_gone && small_gone ? "preview.unavailable" : "preview.thumbnail_unavailable"));
    return;
  }

  const std::filesystem::path path = entry.path();
  if (!preview_pane.image_zoom_path || preview_pane.image_zoom_path->native() != path.native()) {
    preview_pane.image_zoom_path = path;
    preview_pane.image_zoom.reset();
  }
  const float fit = native_preview_fit_scale(picture->width, picture->height, area.x, area.y);
  const float scale = preview_pane.image_zoom ? fit * *preview_pane.image_zoom : fit;
  const ImVec2 shown(picture->width * scale, picture->height * scale);

  const ImVec2 body_min = ImGui::GetCursorScreenPos();
  const ImVec2 body_max(body_min.x + area.x, body_min.y + area.y);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild("native_preview_image_scroll", ImVec2(std::max(area.x, 1.0f), std::max(area.y, 1.0f)), false,
                    ImGuiWindowFlags_HorizontalScrollbar);
  const ImVec2 space(std::max(area.x, shown.x), std::max(area.y, shown.y));
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy(space);
  const ImVec2 at(origin.x + (space.x - shown.x) / 2, origin.y + (space.y - shown.y) / 2);
  ImGui::GetWindowDrawList()->AddImage(texture_of(*picture), at, ImVec2(at.x + shown.x, at.y + shown.y));

  // The zoom buttons lie over the picture while the pointer is over the body.
  if (ImGui::IsMouseHoveringRect(body_min, body_max, false)) {
    const float centre = (body_min.x + body_max.x) / 2;
    const float top = body_max.y - kZoomButtonsAboveBottom;
    const struct {
      const char* label;
      float left;
      NativePreviewZoomButton button;
    } buttons[] = {{"\xE2\x88\x92##zoom_out", centre - 72, NativePreviewZoomButton::ZoomOut},
                   {"1:1##actual_pixels", centre - 22, NativePreviewZoomButton::ActualPixels},
                   {"+##zoom_in", centre + 28, NativePreviewZoomButton::ZoomIn}};
    for (const auto& button : buttons) {
      ImGui::SetCursorScreenPos(ImVec2(button.left, top));
      if (ImGui::Button(button.label, kZoomButton)) {
        preview_pane.image_zoom =
            native_preview_zoom_after(button.button, preview_pane.image_zoom, pixels_per_point, fit);
      }
    }
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

void NativeQuillmereApp::show_folder_preview(const FileEntry& entry) {
  const std::filesystem::path path = entry.path();
  const NativeFolderDetails details =
      folder_details.details_for([] { shell::request_window_repaint_from_any_thread(); }, path);

  // A package or a folder with an icon of its own shows that icon once it is
  // made; an ordinary folder the theme's folder icon, drawn until it is there.
  std::optional<NativeThumbnailAnswer> icon;
  bool drawn_folder = false;
  if (const std::optional<NativeThumbnailRequest>& request = thumbnails.icon_request_for(entry, kFolderIconSize)) {
    icon = thumbnails.texture_for_request(*request);
  } else {
    auto folder_icon = native_thumbnail_request_for_source_path_with_resource_and_version(
        path, thumbnails.root(), NativeThumbnailMode::Icon, kFolderIconSize, std::nullopt, std::nullopt);
    if (folder_icon) icon = thumbnails.texture_for_request(*folder_icon);
    drawn_folder = !icon;
  }
  if (icon && !(std::max(icon->width, icon->height) >= kSmallestFolderIconPixels)) icon.reset();

  const std::vector<std::string> lines = native_folder_summary_lines(details);
  const ImVec2 available = ImGui::GetContentRegionAvail();
  const NativeFolderPreviewGeometry geometry = native_folder_preview_geometry(available.x, available.y, lines.size());
  show_folder_preview_summary(entry, icon, drawn_folder, geometry, lines);
}

void NativeQuillmereApp::show_folder_preview_summary(const FileEntry& entry,
                                                     const std::optional<NativeThumbnailAnswer>& icon,
                                                     bool drawn_folder, const NativeFolderPreviewGeometry& geometry,
                                                     const std::vector<std::string>& lines) {
  const ImVec2 available = ImGui::GetContentRegionAvail();
  ImGui::BeginChild("native_folder_preview", ImVec2(std::max(available.x, 1.0f), std::max(available.y, 1.0f)),
                    false, ImGuiWindowFlags_NoScrollbar);
  ImGui::Dummy(ImVec2(0, geometry.top_space));
  const float edge = geometry.icon_edge;
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((width - edge) / 2, 0.0f));
  const ImVec2 box = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(edge, edge));
  if (icon) {
    paint_picture_in_box(*ImGui::GetWindowDrawList(), *icon, box, edge);
  } else if (drawn_folder) {
    paint_drawn_folder(*ImGui::GetWindowDrawList(), box, edge);
  }
  ImGui::Dummy(ImVec2(0, kFolderIconGap));
  {
    NativeTextSizeScope name(12, shell::interface_fonts().bold);
    centered_label(native_display_name_for_entry(entry, folder_options.folder_options_view), false);
  }
  for (const std::string& line : lines) centered_label(line, true);
  ImGui::EndChild();
}

}  // namespace quillmere::native
