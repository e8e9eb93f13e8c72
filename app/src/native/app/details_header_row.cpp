// The Details view's header row: a title per visible column with the sort
// direction's chevron; a click sorts, a drag onto another title moves the column, a
// drag of the right edge resizes it, a double-click there fits it to its
// contents, a secondary click opens the column menu (details_column_menu.cpp).
// Nothing is kept between frames but the column drag of the column model.

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>

#include "native/accessibility/accessibility_actions.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/app/native_quillmere_app.h"
#include "native/file_list/details_colors.h"
#include "native/file_list/details_row_geometry.h"
#include "native/file_list/details_sort_icon.h"
#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"
#include "shell/text_drawing.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

std::string header_title(NativeDetailsColumnKey key, NativeLocationKind location) {
  if (location == NativeLocationKind::Trash) {
    if (key == NativeDetailsColumnKey::DateModified) return native_text("trash.column.date_deleted");
    if (key == NativeDetailsColumnKey::Location) return native_text("trash.column.original_location");
  }
  return native_details_column_label(key);
}

ImVec2 vec(float x, float y) { return {x, y}; }

}  // namespace

void NativeQuillmereApp::show_details_header_row(const std::vector<NativeDetailsColumnKey>& columns,
                                                 float visible_width, float scroll_x) {
  const NativeDetailsColors colors = native_details_colors(native_current_windows11_theme_mode());
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const float scale = native_ui_scale();
  const float height = native_scaled(native_details_header_height);
  // The header keeps to the rows' area and moves sideways with them.
  const ImVec2 area = ImGui::GetCursorScreenPos();
  draw.PushClipRect(area, vec(area.x + std::max(visible_width, 0.0f), area.y + height), true);
  const ImVec2 origin(area.x - scroll_x, area.y);
  const ImVec2 clip_min = draw.GetClipRectMin();
  const ImVec2 clip_max = draw.GetClipRectMax();
  const NativeDetailsColumnWidths widths =
      native_details_column_widths_at_scale(details_columns.details_column_widths, scale);
  const float total = native_details_columns_total_width(columns, widths);
  const float row_width = std::max(total, std::max(clip_max.x - origin.x, 0.0f));

  // The fill and its bottom line follow the columns when they are wider
  // than what is visible.
  const float fill_left = std::min(clip_min.x, origin.x);
  const float fill_right = origin.x + row_width;
  draw.AddRectFilled(vec(fill_left, origin.y), vec(fill_right, origin.y + height),
                     native_imgui_color_u32(colors.header_fill));
  draw.AddLine(vec(fill_left, origin.y + height - colors.header_border_width / 2),
               vec(fill_right, origin.y + height - colors.header_border_width / 2),
               native_imgui_color_u32(colors.header_border), colors.header_border_width);

  float x = origin.x;
  const std::vector<NativeDetailsHeaderCellRect> cells =
      native_details_header_cell_rects_for_viewport(columns, widths, x, origin.y, height);
  const ImGuiIO& io = ImGui::GetIO();
  NativeAccessibilityTree& tree = native_accessibility_tree();
  std::optional<ImVec2> drop_at;
  std::optional<NativeSortKey> sort_request;
  std::optional<NativeDetailsColumnKey> drag_request;

  for (const NativeDetailsHeaderCellRect& cell : cells) {
    const NativeDetailsColumnKey key = cell.key;
    const std::string key_name(native_details_column_key_storage_text(key));
    const NativeRect rect{cell.left, cell.top, cell.right, cell.bottom};
    const NativeRect handle = native_details_header_resize_handle_rect(rect, scale);
    const NativeSortKey cell_sort = native_details_column_sort_key(key);
    std::string title = header_title(key, location_kind);
    ImGui::PushID(key_name.c_str());
    bool menu_clicked = false;

    // The resize handle first, so that it and not the title takes the
    // pointer over the cell's right edge.
    // Only what is in view takes the pointer.
    if (rect.width() > 0 && rect.max_x > clip_min.x && rect.min_x < clip_max.x) {
      ImGui::SetCursorScreenPos(vec(handle.min_x, handle.min_y));
      ImGui::InvisibleButton("native_details_header_resize_handle", vec(std::max(handle.width(), 1.0f), height),
                             ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
      const ImGuiID handle_id = ImGui::GetItemID();
      const bool on_handle = ImGui::IsItemHovered() || ImGui::IsItemActive();
      const bool handle_in_use = ImGui::IsItemActive() || ImGui::IsItemDeactivated();
      if (tree.active()) {
        // The column is spoken once, by its header; its width is the
        // pointer's to drag (the column menu's Size to fit is the keyboard's).
        NativeAccessibilityNode& node = tree.node(handle_id);
        node.label = title;
        node.hidden = true;
        native_accessibility_id(tree, handle_id, "column-resize-" + key_name);
      }
      if (on_handle) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
      if (ImGui::IsItemHovered() && !ImGui::IsItemActive()) {
        ImGui::SetTooltip("%s", native_text("view.resize_column").c_str());
      }
      // The pointer's movement while held; the press itself moves nothing
      // (the pointer may have jumped there since the last frame).
      if (ImGui::IsItemActive() && !ImGui::IsItemActivated() &&
          std::fabs(io.MouseDelta.x) > std::numeric_limits<float>::epsilon()) {
        // The stored width is at 100 %.
        float& width = details_columns.details_column_widths.of(key);
        width = native_clamp_details_column_width(key, width + io.MouseDelta.x / scale);
        status.status_message = native_text("status.details_column_width_adjusted");
      }
      if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        if (Status fitted = auto_fit_details_column(key); !fitted) status.error_message = fitted.error().display_text();
      }
      if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) menu_clicked = true;

      // The title's button over the whole cell.
      ImGui::SetCursorScreenPos(vec(rect.min_x, rect.min_y));
      const bool released =
          ImGui::InvisibleButton("native_details_header_button", vec(rect.width(), height),
                                 ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
      const ImGuiID button_id = ImGui::GetItemID();
      if (tree.active()) {
        NativeAccessibilityNode& node = tree.node(button_id);
        node.role = NativeAccessibilityRole::ColumnHeader;
        if (const NativeAccessibilityNode* table = tree.find(items_view_accessible_list); table && table->table) {
          // The table's header of this column, in column order.
          NativeAccessibilityNode::Table& info = *tree.node(items_view_accessible_list).table;
          info.column_headers.push_back(button_id);
          info.columns = static_cast<int>(info.column_headers.size());
        }
        node.label =
            native_details_sort_header_accessibility_label(title, key, file_view.sort_descending, file_view.sort_key);
        node.actions = {NativeAccessibilityAction::Click};
        // A screen reader's click sorts by the column, as the pointer's does.
        if (native_take_accessibility_requests(tree, button_id, NativeAccessibilityAction::Click) > 0) {
          sort_request = cell_sort;
        }
      }
      if (ImGui::IsItemHovered() && !on_handle) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
          ImGui::SetTooltip("%s",
                            native_format_text("view.sort_or_drag_column", {{"label", ascii_lower(title)}}).c_str());
        }
      }
      // A click is a press and release without a drag; a drag moves the column.
      const bool dragged_past = ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left);
      if (released && !dragged_past && !on_handle && !handle_in_use && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
        sort_request = cell_sort;
      }
      if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) &&
          details_columns.dragged_details_column != key && !handle_in_use) {
        drag_request = key;
      }
      if (ImGui::IsItemDeactivated() && details_columns.dragged_details_column == key && !handle_in_use) {
        const ImVec2 at = io.MousePos;
        if (!std::isnan(at.x) && !std::isnan(at.y)) drop_at = at;
      }
      if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) menu_clicked = true;
    }

    const float text_x = native_details_header_title_x(rect, scale);
    const float text_y = rect.min_y + (height - ImGui::GetTextLineHeight()) / 2;
    const NativeRect clip{std::max(rect.min_x, clip_min.x), std::max(rect.min_y, clip_min.y),
                          std::min(rect.max_x, clip_max.x), std::min(rect.max_y, clip_max.y)};
    const ImVec4 text_clip(clip.min_x, clip.min_y, clip.max_x, clip.max_y);
    const ImU32 ink = native_imgui_color_u32(colors.header_title);
    shell::draw_text(draw, nullptr, 0, vec(text_x, text_y), ink, title.c_str(), title.c_str() + title.size(), 0,
                     &text_clip);
    if (key != NativeDetailsColumnKey::Location && cell_sort == file_view.sort_key) {
      paint_native_details_sort_icon(
          draw, native_details_header_sort_icon_rect(rect, text_x, ImGui::CalcTextSize(title.c_str()).x, scale),
          file_view.sort_descending, ink, clip);
    }
    draw.AddLine(vec(rect.max_x - 0.5f, rect.min_y), vec(rect.max_x - 0.5f, rect.max_y),
                 native_imgui_color_u32(colors.header_separator));
    show_details_column_context_menu_for_response(menu_clicked, key);
    ImGui::PopID();
  }

  if (sort_request) set_sort_key(*sort_request);
  if (drag_request) start_details_column_drag(*drag_request);
  if (drop_at) {
    bool dropped = false;
    for (const NativeDetailsHeaderCellRect& cell : cells) {
      if (cell.contains(drop_at->x, drop_at->y)) {
        drop_details_column_drag_on(cell.key);
        dropped = true;
        break;
      }
    }
    if (!dropped) details_columns.dragged_details_column.reset();
  }

  draw.PopClipRect();
  ImGui::SetCursorScreenPos(area);
  ImGui::Dummy(vec(std::max(visible_width, 0.0f), height));
  // The rows start right below the header, without the item spacing.
  ImGui::SetCursorScreenPos(vec(area.x, area.y + height));
}

}  // namespace quillmere::native
