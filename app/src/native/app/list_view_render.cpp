// The List view: one row per entry, as wide as the view (at least 160
// points), with the item's small icon and its name.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/item_visuals.h"
#include "native/file_list/row_icons.h"
#include "native/file_list/view_geometry.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "native/toolbar/file_kind_icons.h"
#include "shell/text_drawing.h"

namespace quillmere::native {
namespace fs = std::filesystem;

// Paints in the order the draw list stacks things: the fill first, then the check box, icon and
// name over it. The caller gives the height and sets where the next row starts.
void NativeQuillmereApp::show_list_entry_row(const FileEntry& entry, float row_height, bool interaction_blocked) {
  const fs::path path = entry.path();
  ImGui::PushID("file-list-row");
  // The path keeps the ImGui IDs of the rows apart; both pushes need their pops at the end.
  ImGui::PushID(path.c_str());
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // A view narrower than the minimum gets a row that runs past its edge: at scale 1, 120 points of
  // room still give 160.
  const float width = std::max(ImGui::GetContentRegionAvail().x, native_scaled(native_list_row_min_width));
  const ImVec2 max(min.x + width, min.y + row_height);
  const bool selected = selected_lookup.contains(path);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
  if (selected) {
    draw->AddRectFilled(min, max, native_imgui_color_u32(visuals.selection_background));
  } else if (folder_options.folder_options_view.show_hover_bars && !interaction_blocked && ImGui::IsMousePosValid() &&
             ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
    // Compared by hand, since the row's item is added only further down and the fill has to lie
    // under the icon and name.
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    if (pointer.x >= min.x && pointer.x <= max.x && pointer.y >= min.y && pointer.y <= max.y) {
      draw->AddRectFilled(min, max, native_imgui_color_u32(native_hovered_row_fill(visuals)));
    }
  }
  // One area takes the whole row; the icon and the name are drawn over it.
  NativeFileItemResponse response;
  native_add_item_part(response, item_interaction, "row", ImVec2(width, row_height));
  // x is the running left edge. At scale 1, with a check box 20 high and an icon of 16, the icon
  // starts at 2 + 20 + 4 = 26 and the name at 26 + 16 + 6 = 48.
  float x = min.x + 2;
  const float icon = native_row_icon_box_at(native_ui_scale());
  if (folder_options.folder_options_view.item_check_boxes) {
    show_item_check_box(entry, selected, ImVec2(x, min.y + (row_height - ImGui::GetFrameHeight()) / 2));
    x += ImGui::GetFrameHeight() + 4;
  }
  paint_file_row_icon(entry, ImVec2(x, min.y + (row_height - icon) / 2));
  x += icon + native_scaled(6);
  const std::string name =
      native_visible_name_text(native_display_name_for_entry(entry, folder_options.folder_options_view));
  const bool dimmed = state.is_cut_path(path) || entry_is_git_checkout_excluded(entry);
  // Selection wins over dimming, so a selected cut item has the selected text colour.
  const ImU32 color =
      selected ? native_selected_text_color() : ImGui::GetColorU32(dimmed ? ImGuiCol_TextDisabled : ImGuiCol_Text);
  shell::draw_text(*draw, ImVec2(x, min.y + (row_height - ImGui::GetTextLineHeight()) / 2), color, name.c_str());
  // Held back while the left button is down, so no tooltip shows during a press or drag.
  if (response.hovered && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    ImGui::SetTooltip("%s", native_file_icon_for_kind(entry.kind).label.c_str());
  }
  handle_file_view_response_with_drag_sources(entry, response, false);
  // Drawing moved the cursor; going back and adding one dummy makes the layout count exactly the
  // row's rectangle.
  ImGui::SetCursorScreenPos(min);
  ImGui::Dummy(ImVec2(width, row_height));
  ImGui::PopID();
  ImGui::PopID();
}

// Rows are placed by hand, so ImGui's item spacing plays no part: height 24 and gap 2 put them 26
// apart. A group without a label gets no header.
void NativeQuillmereApp::show_list_view(std::span<const NativeEntryGroup> groups, float row_height, float gap) {
  const bool blocked = file_view_interaction_blocked();
  const float left = ImGui::GetCursorScreenPos().x;
  for (const NativeEntryGroup& group : groups) {
    if (!group.label.empty()) show_items_view_group_header(group);
    for (const FileEntry& entry : group.entries) {
      const float top = ImGui::GetCursorScreenPos().y;
      show_list_entry_row(entry, row_height, blocked);
      ImGui::SetCursorScreenPos(ImVec2(left, top + row_height + gap));
    }
  }
}

}  // namespace quillmere::native
