// The displayed entries as a plain, clipped table (name, date modified, type,
// size) in the window's sort and groups, in which a double-click opens an
// item. The window around them is window_layout.cpp.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "native/accessibility/accessibility_actions.h"
#include "native/app/native_quillmere_app.h"
#include "native/file_list/cell_labels.h"
#include "native/file_list/file_groups.h"
#include "native/file_list/view_geometry.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/formatting_files/size_text.h"
#include "native/localization/localization.h"
#include "native/navigation/navigation_rules.h"
#include "native/theme/visuals.h"
#include "native/toolbar/toolbar_navigation.h"
#include "paths/path_parts.h"

namespace quillmere::native {

void NativeQuillmereApp::show_plain_file_list(std::vector<NativeQuillmereCommand>& raised) {
  ImVec2 size(0, std::max(ImGui::GetContentRegionAvail().y, 1.0f));
  auto shown = displayed_entries_view();
  if (!shown) {
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(180, 36, 36, 255));
    const std::string text = native_format_text("error.search_unavailable", {{"error", shown.error().display_text()}});
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopStyleColor();
    return;
  }
  constexpr ImGuiTableFlags kTableFlags = ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersV |
                                          ImGuiTableFlags_Resizable | ImGuiTableFlags_SizingFixedFit;
  const ImVec2 view_min = ImGui::GetCursorScreenPos();
  const ImVec2 view_max(view_min.x + ImGui::GetContentRegionAvail().x, view_min.y + size.y);
  // A secondary press over the view opens its menu (a quick click may end
  // in the frame it began); over an item that was not selected, the row
  // makes that item the selection in this frame and the menu follows it.
  const bool secondary_clicked = ImGui::IsMouseClicked(ImGuiMouseButton_Right) &&
                                 ImGui::IsMouseHoveringRect(view_min, view_max) &&
                                 ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows);
  show_context_menu_for_response(secondary_clicked, raised);
  if (!ImGui::BeginTable("##plain-file-list", 4, kTableFlags, size)) return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn(native_text("sort.name").c_str(), ImGuiTableColumnFlags_WidthFixed,
                          details_columns.details_column_widths.name);
  ImGui::TableSetupColumn(native_text("sort.date_modified").c_str(), ImGuiTableColumnFlags_WidthFixed,
                          details_columns.details_column_widths.date_modified);
  ImGui::TableSetupColumn(native_text("sort.type").c_str(), ImGuiTableColumnFlags_WidthFixed,
                          details_columns.details_column_widths.type);
  ImGui::TableSetupColumn(native_text("sort.size").c_str(), ImGuiTableColumnFlags_WidthFixed,
                          details_columns.details_column_widths.size);
  ImGui::TableHeadersRow();

  // The groups of the window's group key; each non-empty label heads its
  // group as "label (count)".
  const auto groups = shown->groups;
  struct Row {
    const NativeFileGroup* header = nullptr;
    const FileEntry* entry = nullptr;
  };
  std::vector<Row> rows;
  for (const auto& group : groups) {
    if (!group.label.empty()) rows.push_back({&group, nullptr});
    for (const auto& entry : group.entries) rows.push_back({nullptr, &entry});
  }

  // One row of text with the cell padding; the page is what fits below the header.
  const float row_height = ImGui::GetTextLineHeight() + ImGui::GetStyle().CellPadding.y * 2;
  const float visible_height = std::max(ImGui::GetWindowHeight() - row_height, 0.0f);
  items_view.file_list_page_size = native_rows_per_page(visible_height, row_height);
  items_view.file_list_column_count = 1;
  if (items_view.file_list_scroll_target) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].entry == nullptr || !paths_equal(rows[i].entry->path(), *items_view.file_list_scroll_target))
        continue;
      const float top = static_cast<float>(i) * row_height;
      const float scroll = ImGui::GetScrollY();
      if (top < scroll || top + row_height > scroll + visible_height) {
        ImGui::SetScrollY(std::max(top - (visible_height - row_height) / 2, 0.0f));
      }
      items_view.file_list_scroll_target.reset();
      break;
    }
  }

  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(rows.size()), row_height);
  while (clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      ImGui::TableNextRow(ImGuiTableRowFlags_None, row_height);
      ImGui::TableSetColumnIndex(0);
      const Row& shown_row = rows[static_cast<std::size_t>(row)];
      if (shown_row.header != nullptr) {
        const std::string header = native_group_header_text(shown_row.header->label, shown_row.header->entries.size());
        ImGui::TextUnformatted(header.c_str());
        continue;
      }
      const FileEntry& entry = *shown_row.entry;
      ImGui::PushID(row);
      bool selected = std::find(state.selected_paths.begin(), state.selected_paths.end(), entry.path()) !=
                      state.selected_paths.end();
      // Selected rows take the theme's selected-text colour: in high contrast
      // the selection is yellow and only black text stays readable on it.
      if (selected) ImGui::PushStyleColor(ImGuiCol_Text, native_selected_text_color());
      const bool only_selected = selected && state.selected_paths.size() == 1;
      if (show_inline_rename_field(entry.path())) {
        // The name field stands in the row's name.
      } else if (ImGui::Selectable(entry.name.c_str(), selected,
                                   ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        const ImGuiIO& io = ImGui::GetIO();
        // Control with a click is the secondary click (raw input), so Super
        // toggles too, as either command key does.
        NativeSelectionMode mode = io.KeyShift                 ? NativeSelectionMode::Range
                                   : io.KeyCtrl || io.KeySuper ? NativeSelectionMode::Toggle
                                                               : NativeSelectionMode::Replace;
        state.select_path_with_mode(entry.path(), mode);
        items_view.file_list_keyboard_focus = entry.path();
        const bool double_click = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
        if (double_click) raised.push_back(NativeCommandKind::Open);
        note_item_click_for_rename(entry.path(), only_selected && mode == NativeSelectionMode::Replace, double_click,
                                   now());
      }
      // A secondary click on an item outside the selection selects it alone.
      if (!selected && ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        state.select_path_with_mode(entry.path(), NativeSelectionMode::Replace);
        items_view.file_list_keyboard_focus = entry.path();
      }
      // The row's node for assistive technology, and its Open action.
      NativeAccessibilityTree& tree = native_accessibility_tree();
      const ImGuiID row_id = ImGui::GetItemID();
      native_file_entry_accessibility(tree, row_id, entry.path().native(), entry.name, selected);
      if (native_file_entry_accessibility_open_requested(tree, row_id)) {
        state.select_path_with_mode(entry.path(), NativeSelectionMode::Replace);
        items_view.file_list_keyboard_focus = entry.path();
        raised.push_back(NativeCommandKind::Open);
      }
      // A drag from the row, and drops onto a folder row.
      show_file_view_item_drag_and_drop(entry);
      ImGui::PopID();
      ImGui::TableSetColumnIndex(1);
      ImGui::TextUnformatted(native_modified_date_cell_label(entry.modified).c_str());
      ImGui::TableSetColumnIndex(2);
      // The same texts as the Type groups and every other view of the item.
      ImGui::TextUnformatted(native_file_type_label_for_entry(entry).c_str());
      ImGui::TableSetColumnIndex(3);
      ImGui::TextUnformatted(format_file_list_size_cell(entry.size).c_str());
      if (selected) ImGui::PopStyleColor();
    }
  }
  ImGui::EndTable();
}

}  // namespace quillmere::native
