// The four icon views: a grid of tiles per group, each tile the item's
// picture over its name (or the rename field), with the row bands and empty
// cells that take clicks and marquee starts between the tiles.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/item_visuals.h"
#include "native/file_list/view_geometry.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "native/toolbar/file_kind_icons.h"
#include "paths/path_parts.h"
#include "shell/text_drawing.h"

namespace quillmere::native {
namespace fs = std::filesystem;

// Submits the clickable part first, then paints the background and text over it through the draw
// list, so the text never moves the layout. With `ellipsis` a name that fits is centred and one
// that doesn't is cut; without it the name starts at the left and is drawn whole.
void NativeQuillmereApp::show_item_name_button(NativeFileItemResponse& response, const FileEntry& entry, bool selected,
                                               float width, float height, bool ellipsis) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // The corner is read before this call because submitting an item moves the cursor. IsItemHovered
  // speaks of the last submitted item, so nothing may be submitted between the two.
  native_add_item_part(response, item_interaction, "name", ImVec2(width, height));
  const ImVec2 max(min.x + width, min.y + height);
  const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const bool part_hovered = ImGui::IsItemHovered();
  if (selected) {
    draw->AddRectFilled(min, max, native_imgui_color_u32(visuals.selection_background), 2);
  } else if (part_hovered) {
    draw->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_HeaderHovered), 2);
  }
  const std::string name =
      native_visible_name_text(native_display_name_for_entry(entry, folder_options.folder_options_view));
  // A cut or git-excluded item is dimmed only while it isn't selected, since the selected text
  // colour is chosen first.
  const bool dimmed = state.is_cut_path(entry.path()) || entry_is_git_checkout_excluded(entry);
  const ImU32 color =
      selected ? native_selected_text_color() : ImGui::GetColorU32(dimmed ? ImGuiCol_TextDisabled : ImGuiCol_Text);
  const ImVec2 size = ImGui::CalcTextSize(name.c_str());
  const float pad = native_scaled(2);
  // Centres the text vertically: a 16-high text in a 40-high box starts 12 below the top. A text
  // taller than the box starts at the top edge instead of above it.
  const float text_y = min.y + std::max((height - size.y) / 2, 0.0f);
  // The ellipsis call is given no colour, unlike draw_text below, so the pushed style is the way
  // this colour can reach it.
  ImGui::PushStyleColor(ImGuiCol_Text, color);
  if (ellipsis && size.x > width - 2 * pad) {
    shell::draw_text_with_ellipsis(*draw, ImVec2(min.x + pad, text_y), ImVec2(max.x - pad, max.y), max.x - pad,
                                   max.x - pad, name.c_str());
  } else {
    const float x = ellipsis ? min.x + (width - size.x) / 2 : min.x + pad;
    shell::draw_text(*draw, ImVec2(x, text_y), color, name.c_str());
  }
  ImGui::PopStyleColor();
  // No tooltip while the left button is down, so none covers a drag or a marquee. A name too wide
  // for its box is shown in full; otherwise the tooltip gives the kind.
  if (part_hovered && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    const NativeFileKindIcon kind = native_file_icon_for_kind(entry.kind);
    ImGui::SetTooltip("%s", (size.x > width - 2 * pad ? name : kind.label).c_str());
  }
}

// Lays the box at `at` and puts the cursor back afterwards, so the caller's layout goes on as if
// nothing had been drawn. The label is the same for each item, so the caller must have pushed an
// ID of its own, as show_icon_tile does with the path.
void NativeQuillmereApp::show_item_check_box(const FileEntry& entry, bool selected, ImVec2 at) {
  if (!folder_options.folder_options_view.item_check_boxes) return;
  const ImVec2 keep = ImGui::GetCursorScreenPos();
  ImGui::SetCursorScreenPos(at);
  ImGui::PushID("check");
  // The checkbox flips this copy; the selection itself changes through `state` alone, and the next
  // frame reads the result back.
  bool checked = selected;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(1, 1));
  if (ImGui::Checkbox("##item-check", &checked)) {
    const fs::path path = entry.path();
    state.select_path_with_mode(path, NativeSelectionMode::Toggle);
    items_view.file_list_keyboard_focus = path;
  }
  ImGui::PopStyleVar();
  ImGui::PopID();
  ImGui::SetCursorScreenPos(keep);
}

// Draws picture, name and check box at positions worked out from the tile's origin, gathers the
// clickable parts in one response and hands that to the shared handler, so picture and name act as
// one item.
void NativeQuillmereApp::show_icon_tile(const FileEntry& entry, NativeFileViewMode mode) {
  const fs::path path = entry.path();
  ImGui::PushID("file-icon-tile");
  // The ID comes from the path and not from the index, so widget state stays with the file when
  // the order changes.
  ImGui::PushID(path.c_str());
  const NativeIconGeometry geometry = native_icon_geometry(mode, native_ui_scale());
  const float W = geometry.tile_width;
  const float H = geometry.tile_height;
  const float S = geometry.icon_square;
  const bool selected = selected_lookup.contains(path);
  const bool renaming = inline_rename.rename && paths_equal(inline_rename.rename->path, path);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The picture and the name are centred in the tile, one under the other.
  const float name_height = native_scaled(renaming ? native_icon_tile_rename_height : native_icon_tile_name_height);
  const float spacing = native_scaled(4);
  // With a tile 120 high, a picture of 64, spacing 4 and a name of 32, 20 is left over and the
  // picture starts 10 down. If the contents are too tall, the start stays at the tile's top.
  const float top = origin.y + std::max((H - S - spacing - name_height) / 2, 0.0f);
  NativeFileItemResponse response;
  ImGui::SetCursorScreenPos(ImVec2(origin.x + (W - S) / 2, top));
  show_icon_view_visual(response, entry, mode);
  ImGui::SetCursorScreenPos(ImVec2(origin.x, top + S + spacing));
  if (renaming) {
    ImGui::BeginChild("native-rename-input", ImVec2(W, name_height), false,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground);
    show_inline_rename_field(path);
    ImGui::EndChild();
  } else {
    show_item_name_button(response, entry, selected, W, name_height, true);
  }
  // The check box lies over the tile's top-left corner: the tile has no
  // height to spare for a line of its own.
  show_item_check_box(entry, selected, origin);
  handle_file_view_response_with_drag_sources(entry, response, true);
  // Back at the origin, one dummy of the full tile size tells ImGui how much room is taken,
  // whatever the parts did to the cursor.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(W, H));
  ImGui::PopID();
  ImGui::PopID();
}

// Draws entries `first` up to but not including `end`, at most `columns` of them. Each position is
// counted from the row's start, so item spacing plays no part. Without a `band_grid` the row has
// no background band.
void NativeQuillmereApp::show_icon_grid_row(NativeEntryList entries, std::size_t first, std::size_t end,
                                            std::uint32_t columns, NativeFileViewMode mode, float gap,
                                            std::optional<std::size_t> band_grid, std::size_t row) {
  const NativeIconGeometry geometry = native_icon_geometry(mode, native_ui_scale());
  const ImVec2 row_start = ImGui::GetCursorScreenPos();
  record_file_list_icon_marquee_row(mode, columns);
  for (std::size_t i = first; i < end; ++i) {
    ImGui::SetCursorScreenPos(ImVec2(row_start.x + static_cast<float>(i - first) * geometry.column_pitch, row_start.y));
    show_icon_tile(entries[i], mode);
  }
  // The cells a short last row leaves react like empty space.
  for (std::size_t cell = end - first; cell < columns; ++cell) {
    // The index runs on past the entries: with 12 entries in 5 columns, the last row holds 10 and
    // 11, and its empty cells are 12, 13 and 14.
    ImGui::SetCursorScreenPos(ImVec2(row_start.x + static_cast<float>(cell) * geometry.column_pitch, row_start.y));
    show_file_list_empty_tile_interaction(first + cell, geometry.tile_width, geometry.tile_height);
  }
  // The band behind the row takes what the tiles leave: submitted after them,
  // so that a tile under the pointer wins.
  if (band_grid) {
    show_file_list_icon_row_background_interaction(*band_grid, row, row_start.x, row_start.y, geometry.tile_height);
  }
  // The next row's place is set outright, because tiles, cells and band have all moved the cursor.
  ImGui::SetCursorScreenPos(ImVec2(row_start.x, row_start.y + geometry.tile_height + gap));
}

// Draws every row of every group, seen or not. `columns` must be at least 1, or the row loop would
// never advance.
void NativeQuillmereApp::show_icon_view(NativeFileViewMode mode, std::span<const NativeEntryGroup> groups,
                                        std::uint32_t columns, float gap) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float margin = native_scaled(native_icon_grid_left_margin);
  ImGui::SetCursorScreenPos(ImVec2(start.x + margin, start.y + native_group_spacing));
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const NativeEntryGroup& group = groups[g];
    ImGui::SetCursorScreenPos(ImVec2(start.x + margin, ImGui::GetCursorScreenPos().y));
    if (!group.label.empty()) show_items_view_group_header(group);
    ImGui::PushID("native_large_icons_view");
    // The group index keeps widgets in one group apart from those in the next, and it is also the
    // grid number passed on for the row bands.
    ImGui::PushID(static_cast<int>(g));
    const NativeEntryList entries = group.entries;
    for (std::size_t first = 0; first < entries.size(); first += columns) {
      ImGui::SetCursorScreenPos(ImVec2(start.x + margin, ImGui::GetCursorScreenPos().y));
      // 12 entries in 5 columns give rows starting at 0, 5 and 10, numbered 0 to 2; std::min ends
      // the last one at 12.
      show_icon_grid_row(entries, first, std::min(entries.size(), first + columns), columns, mode, gap, g,
                         first / columns);
    }
    ImGui::PopID();
    ImGui::PopID();
    if (g + 1 < groups.size()) ImGui::Dummy(ImVec2(0, native_group_spacing));
  }
  ImGui::SetCursorScreenPos(ImVec2(start.x, ImGui::GetCursorScreenPos().y));
}

}  // namespace quillmere::native
