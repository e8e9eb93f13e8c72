// The Tiles and Content views: each entry a large icon with its name, its
// type and size and (Content) its path on the right; Tiles two entries to a
// row, Content one per row across the view.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/cell_labels.h"
#include "native/file_list/item_visuals.h"
#include "native/file_list/view_geometry.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/formatting_files/size_text.h"
#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "native/toolbar/file_kind_icons.h"
#include "shell/text_drawing.h"

namespace quillmere::native {
namespace fs = std::filesystem;

// Draws file entries as a large icon with lines of text beside it. The two view methods walk the
// groups, draw a header for a group that has a label, and place every entry by screen position;
// show_tiles_row sets out a pair. Each entry goes through show_tile_entry, which collects the
// pointer response of its parts into one response and hands that on once. The distance from one
// row to the next is the caller's pitch, not the height drawn, so the pitch must cover the taller
// of the row height and the icon or rows overlap.
std::string NativeQuillmereApp::file_entry_metadata_label_for_view(const FileEntry& entry) const {
  if (entry_is_git_checkout_excluded(entry)) return native_text("git.checkout_excluded.type");
  return native_file_list_metadata_label(entry);
}

// Expects the cursor at the entry's top left corner. The icon, name, metadata and path are
// separate items that all feed one response, so the entry acts as a whole. The content flag adds
// the path line.
void NativeQuillmereApp::show_tile_entry(const FileEntry& entry, float width, float height, bool content) {
  const fs::path path = entry.path();
  ImGui::PushID("file-tile-row");
  // Keyed by path rather than by position, so an entry keeps its widget ids when its group is
  // sorted anew.
  ImGui::PushID(path.c_str());
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const float square = native_icon_geometry(NativeFileViewMode::LargeIcons, native_ui_scale()).icon_square;
  // Never lower than the icon, so the offset that centres the icon cannot turn negative.
  const float entry_height = std::max(height, square);
  const bool selected = selected_lookup.contains(path);
  float x = min.x;
  if (folder_options.folder_options_view.item_check_boxes) {
    show_item_check_box(entry, selected, ImVec2(x, min.y + (entry_height - ImGui::GetFrameHeight()) / 2));
    x += ImGui::GetFrameHeight() + native_scaled(4);
  }
  NativeFileItemResponse response;
  ImGui::SetCursorScreenPos(ImVec2(x, min.y + (entry_height - square) / 2));
  show_icon_view_visual(response, entry, NativeFileViewMode::LargeIcons);
  x += square + native_scaled(8);
  // What the check box, icon and gaps leave of the width: an entry 200 wide with a 48 icon and a
  // gap of 8 leaves 144. The floor of 1 keeps it positive when they use up everything.
  const float column_width = std::max(min.x + width - x, 1.0f);
  const float pad = native_scaled(2);

  // The lines of text, centred as a block beside the icon: the name on one
  // line, ending in "…" when it is too long, so that the type and size line
  // (and Content's folder) stay under it.
  const std::string name =
      native_visible_name_text(native_display_name_for_entry(entry, folder_options.folder_options_view));
  const std::string metadata = native_visible_name_text(file_entry_metadata_label_for_view(entry));
  const std::string where = content ? native_visible_name_text(native_location_text(path)) : std::string();
  const float line = ImGui::GetTextLineHeight();
  const ImVec2 name_size = ImGui::CalcTextSize(name.c_str());
  // The name's box hugs a short name, so the highlight and the hover area end with the text and
  // not at the column's edge.
  const float name_width = std::min(name_size.x + 2 * pad, column_width);
  // Must match the positions used below. With a line of 16 and a pad of 2 this is 36, or 54 with
  // the path line.
  const float block = line + pad + pad + line + (content ? line + pad : 0);
  // A block taller than the entry starts at its top and is clipped at the bottom: in a height of
  // 48, a block of 36 starts 6 down, one of 54 at 0.
  const float top = min.y + std::max((entry_height - block) / 2, 0.0f);
  ImGui::SetCursorScreenPos(ImVec2(x, top));
  const ImVec2 name_min = ImGui::GetCursorScreenPos();
  // The hover tests for the highlight and the tooltip ask about the last item, so no other item
  // may be added between here and the tooltip.
  native_add_item_part(response, item_interaction, "name", ImVec2(name_width, line + pad));
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
  const ImVec2 name_max(name_min.x + name_width, name_min.y + line + pad);
  if (selected) {
    draw->AddRectFilled(name_min, name_max, native_imgui_color_u32(visuals.selection_background), 2);
  } else if (ImGui::IsItemHovered()) {
    draw->AddRectFilled(name_min, name_max, ImGui::GetColorU32(ImGuiCol_HeaderHovered), 2);
  }
  const bool dimmed = state.is_cut_path(path) || entry_is_git_checkout_excluded(entry);
  const ImU32 name_color =
      selected ? native_selected_text_color() : ImGui::GetColorU32(dimmed ? ImGuiCol_TextDisabled : ImGuiCol_Text);
  // The same limit the drawing uses, a pad off each side: in a column of 144 with a pad of 2, a
  // name wider than 140 is cut.
  const bool cut = name_size.x > column_width - 2 * pad;
  // The drawing call takes no colour, so the name's colour reaches it through the style.
  ImGui::PushStyleColor(ImGuiCol_Text, name_color);
  const float text_right = name_min.x + column_width - pad;
  // Each line is clipped at the entry's bottom, not its own, so that the
  // letters' parts below the line (g, p, _) stay.
  const float bottom = min.y + entry_height;
  shell::draw_text_with_ellipsis(*draw, ImVec2(name_min.x + pad, name_min.y + pad / 2), ImVec2(text_right, bottom),
                                 text_right, text_right, name.c_str());
  ImGui::PopStyleColor();
  // No tooltip while the left button is down, so none covers a press or a drag.
  if (ImGui::IsItemHovered() && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    // A shortened name shows whole in the tooltip.
    ImGui::SetTooltip("%s", (cut ? name : native_file_icon_for_kind(entry.kind).label).c_str());
  }
  const ImU32 weak = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  ImGui::SetCursorScreenPos(ImVec2(x, name_max.y + pad));
  native_add_item_part(response, item_interaction, "metadata", ImVec2(column_width, line));
  // Stays pushed for the path line too.
  ImGui::PushStyleColor(ImGuiCol_Text, weak);
  const float line_right = x + column_width - pad;
  shell::draw_text_with_ellipsis(*draw, ImVec2(x + pad, name_max.y + pad), ImVec2(line_right, bottom), line_right,
                                 line_right, metadata.c_str());
  if (content) {
    const float where_y = name_max.y + 2 * pad + line;
    ImGui::SetCursorScreenPos(ImVec2(x, where_y));
    native_add_item_part(response, item_interaction, "path", ImVec2(column_width, line));
    shell::draw_text_with_ellipsis(*draw, ImVec2(x + pad, where_y), ImVec2(line_right, bottom), line_right, line_right,
                                   where.c_str());
  }
  ImGui::PopStyleColor();
  // Comes after the last part is added; a part added later would be missing from the response.
  handle_file_view_response_with_drag_sources(entry, response, false);
  ImGui::SetCursorScreenPos(min);
  // The parts moved the cursor about; going back and reserving the whole box makes the layout
  // count the entry at its full size.
  ImGui::Dummy(ImVec2(width, entry_height));
  ImGui::PopID();
  ImGui::PopID();
}

void NativeQuillmereApp::show_tiles_view(std::span<const NativeEntryGroup> groups, float row_height, float pitch) {
  const float left = ImGui::GetCursorScreenPos().x;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const NativeEntryGroup& group = groups[g];
    if (!group.label.empty()) show_items_view_group_header(group);
    ImGui::PushID("native_tiles_view");
    // The group's index keeps ids apart when one path is listed in two groups.
    ImGui::PushID(static_cast<int>(g));
    for (std::size_t first = 0; first < group.entries.size(); first += 2) {
      show_tiles_row(group.entries, first, left, row_height, pitch);
    }
    ImGui::PopID();
    ImGui::PopID();
    if (g + 1 < groups.size()) ImGui::Dummy(ImVec2(0, native_group_spacing));
  }
}

void NativeQuillmereApp::show_tiles_row(NativeEntryList entries, std::size_t first, float left, float row_height,
                                        float pitch) {
  const float top = ImGui::GetCursorScreenPos().y;
  // Two tiles a row; at a large text in a narrow pane they share the
  // pane's width rather than run past its edge (their names end in "…").
  const float gap = native_scaled(native_icon_grid_horizontal_gap);
  const float room = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - left;
  // Half the room after the gap, up to the normal width: a room of 300 with a gap of 10 gives at
  // most 145. The icon's width is the floor, so in a very narrow pane the second tile does run
  // past the edge.
  const float tile = std::max(std::min(native_scaled(native_tiles_view_tile_width), (room - gap) / 2),
                              native_scaled(native_icon_geometry(NativeFileViewMode::LargeIcons, 1).icon_square));
  // An odd count leaves the last row with one tile.
  for (std::size_t i = first; i < std::min(entries.size(), first + 2); ++i) {
    ImGui::SetCursorScreenPos(ImVec2(left + static_cast<float>(i - first) * (tile + gap), top));
    show_tile_entry(entries[i], tile, row_height, false);
  }
  ImGui::SetCursorScreenPos(ImVec2(left, top + pitch));
}

void NativeQuillmereApp::show_content_view(std::span<const NativeEntryGroup> groups, float row_height, float pitch) {
  const float left = ImGui::GetCursorScreenPos().x;
  // Below the minimum width the row runs past the pane's edge instead of shrinking further.
  const float width = std::max(ImGui::GetContentRegionAvail().x, native_scaled(native_content_row_min_width));
  for (const NativeEntryGroup& group : groups) {
    if (!group.label.empty()) show_items_view_group_header(group);
    for (const FileEntry& entry : group.entries) {
      const float top = ImGui::GetCursorScreenPos().y;
      show_tile_entry(entry, width, row_height, true);
      // Replaces the position the entry left behind, so the next row or header starts exactly one
      // pitch down at the left edge.
      ImGui::SetCursorScreenPos(ImVec2(left, top + pitch));
    }
  }
}

}  // namespace quillmere::native
