// The file workspace: the central region that shows the current location.
// It picks the view by location kind, then by view mode: the Details header
// and rows (virtualised when ungrouped), the Trash, and the place where the
// other views and the pages plug in. Also the message of an empty folder and
// the empty space below the rows.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "native/accessibility/accessibility_actions.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/app/native_quillmere_app.h"
#include "native/file_list/details_row_geometry.h"
#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace {

ImVec2 vec(float x, float y) { return {x, y}; }

// Status-bar height 34 (within 28 to 180) by a quarter, at least 8 (at 100 %).
constexpr float kStatusBarGap = std::max(34.0f * 0.25f, 8.0f);

}  // namespace

float NativeQuillmereApp::file_workspace_bottom_gap() const {
  return folder_options.folder_options_view.show_status_bar ? kStatusBarGap * native_ui_scale() : 0.0f;
}

void NativeQuillmereApp::show_file_workspace(std::vector<NativeQuillmereCommand>& raised) {
  paint_background_activity_progress_bar();
  const float gap = file_workspace_bottom_gap();
  switch (location_kind) {
    case NativeLocationKind::Trash: show_trash_workspace(raised); return;
    case NativeLocationKind::Home:
    case NativeLocationKind::Gallery:
    case NativeLocationKind::ThisPc:
    case NativeLocationKind::Network: show_location_page_workspace(raised); return;
    case NativeLocationKind::Folder: break;
  }
  show_items_in_view_mode(raised, gap);
}

void NativeQuillmereApp::show_items_in_view_mode(std::vector<NativeQuillmereCommand>& raised, float gap) {
  switch (file_view.view_mode) {
    case NativeFileViewMode::Details: show_details_workspace(raised, gap); return;
    case NativeFileViewMode::List:
    case NativeFileViewMode::SmallIcons:
    case NativeFileViewMode::MediumIcons:
    case NativeFileViewMode::LargeIcons:
    case NativeFileViewMode::ExtraLargeIcons:
    case NativeFileViewMode::Tiles:
    case NativeFileViewMode::Content: {
      const ImVec2 avail = ImGui::GetContentRegionAvail();
      show_items_view_virtualized(std::max(avail.x, 0.0f), std::max(avail.y, 0.0f), gap, raised);
      return;
    }
  }
}

void NativeQuillmereApp::show_details_workspace(std::vector<NativeQuillmereCommand>& raised, float bottom_gap) {
  const std::vector<NativeDetailsColumnKey> columns = visible_details_columns();
  // The header is drawn after the rows, in the room kept for it here: it
  // moves sideways as far as the rows were scrolled in this frame.
  const ImVec2 header_at = ImGui::GetCursorScreenPos();
  const float header_height = native_scaled(native_details_header_height);
  ImGui::SetCursorScreenPos(ImVec2(header_at.x, header_at.y + header_height));
  // The items area starts below the header, whose titles have their own menu.
  const ImVec2 view_min = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 0.0f);
  const float height = std::max(ImGui::GetContentRegionAvail().y, 0.0f);
  // The marquee follows the pointer before the rows are drawn, and the rows
  // record where they are drawn (every view empties the record).
  const bool runs_marquee = items_view_runs_marquee(file_view.group_key != NativeGroupKey::None);
  if (runs_marquee) update_file_list_marquee_before_render();
  reset_file_list_marquee_records();
  if (location_kind == NativeLocationKind::Folder && file_view.group_key == NativeGroupKey::None) {
    show_file_list_rows_virtualized(raised, columns, width, height, bottom_gap);
  } else {
    // Grouped (or a page's table): every row, in the workspace scroll area
    // below the header.
    reset_details_scroll_x_where_due(columns, width);
    if (ImGui::BeginChild("native_file_workspace_scroll", vec(width, height), false,
                          ImGuiWindowFlags_HorizontalScrollbar | native_child_fill_flags_on_window())) {
      begin_details_scroll_area_marquee(runs_marquee);
      show_file_list_rows(raised, columns);
      ImGui::Dummy(vec(0, std::round(bottom_gap * 32) / 32));
      show_items_view_empty_space_interaction();
      finish_details_scroll_area_marquee(runs_marquee, ImGui::GetCurrentWindow()->ContentSize.y);
      items_view.details_scroll_x = ImGui::GetScrollX();
    }
    ImGui::EndChild();
  }
  const ImVec2 after_rows = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(header_at);
  show_details_header_row(columns, width, items_view.details_scroll_x);
  ImGui::SetCursorScreenPos(after_rows);
  show_items_area_context_menu(view_min, vec(view_min.x + avail.x, view_min.y + avail.y), raised);
}

void NativeQuillmereApp::describe_items_view_list(ImGuiID id, std::vector<NativeQuillmereCommand>& raised) {
  NativeAccessibilityTree& tree = native_accessibility_tree();
  items_view_accessible_list = 0;
  if (!tree.active()) return;
  items_view_accessible_list = id;
  NativeAccessibilityNode& node = tree.node(id);
  node.role = NativeAccessibilityRole::List;
  node.selection_container = true;
  // Details is a table: its rows as the displayed list counts them (rows out
  // of view have no node), its columns as its headers draw them.
  if (file_view.view_mode == NativeFileViewMode::Details) {
    node.role = NativeAccessibilityRole::Table;
    auto shown = displayed_entries_view();
    node.table = NativeAccessibilityNode::Table{shown ? static_cast<int>(shown->entries.size()) : 0, 0, {}};
  }
  // With the keyboard in the view and on no item, the list itself has it.
  node.focused = keyboard_focus.focus_region == NativeFocusRegion::ItemsView && !items_view.file_list_keyboard_focus;
  if (native_take_accessibility_requests(tree, id, NativeAccessibilityAction::SelectAll) > 0) {
    raised.push_back(NativeCommandKind::SelectAll);
  }
  if (native_take_accessibility_requests(tree, id, NativeAccessibilityAction::ClearSelection) > 0) {
    if (Status cleared = handle_file_list_empty_space_click(); !cleared) {
      status.error_message = cleared.error().display_text();
    }
  }
}

void NativeQuillmereApp::show_empty_folder_content_message(const std::string& message) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 clip_min = draw.GetClipRectMin(), clip_max = draw.GetClipRectMax();
  // The visible free space: what is left, cut to the clip.
  const ImVec2 free_min(std::max(at.x, clip_min.x), std::max(at.y, clip_min.y));
  const ImVec2 free_max(std::min(at.x + avail.x, clip_max.x), std::min(at.y + avail.y, clip_max.y));
  const ImVec2 area(std::max(avail.x, 160.0f), std::max(avail.y, 96.0f));
  const ImVec2 text = ImGui::CalcTextSize(message.c_str());
  shell::draw_text(draw, vec(at.x + (area.x - text.x) / 2, at.y + (area.y - text.y) / 2),
                   ImGui::GetColorU32(ImGuiCol_TextDisabled), message.c_str());
  if (free_max.x > free_min.x && free_max.y > free_min.y) {
    ImGui::SetCursorScreenPos(free_min);
    const bool clicked =
        ImGui::InvisibleButton("native_empty_folder_content", vec(free_max.x - free_min.x, free_max.y - free_min.y));
    NativeAccessibilityTree& tree = native_accessibility_tree();
    if (tree.active()) {
      NativeAccessibilityNode& node = tree.node(ImGui::GetItemID());
      node.role = NativeAccessibilityRole::Group;
      node.label = native_text("focus.items_view");
    }
    if (clicked) {
      if (Status cleared = handle_file_list_empty_space_click(); !cleared) {
        status.error_message = cleared.error().display_text();
      }
    }
  }
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(area);
}

}  // namespace quillmere::native
