// The frame every view but Details draws in an ordinary folder: the scroll
// area, the page size and column count the keyboard moves use, the group
// headers, the empty-folder message, and, for 200 entries or more without
// groups, only the rows that can be seen.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/keyboard_selection.h"
#include "native/file_list/view_geometry.h"
#include "native/file_list_gallery/gallery_workspace.h"
#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "paths/path_parts.h"

namespace quillmere::native {
namespace fs = std::filesystem;

namespace {

// Tiles and Content entries are as tall as their 96-point icon (at 100 %):
// their rows are laid out at least that far apart, or they would overlap.
// The page size keeps the rows' own heights.
constexpr float kTileEntryMinHeight = 96;

}  // namespace

void NativeQuillmereApp::show_items_view_group_header(const NativeEntryGroup& group) {
  const std::string header = native_group_header_text(group.label, group.entries.size());
  ImGui::TextUnformatted(header.c_str());
}

// Distance from the top of one row to the top of the next. With a tile row height of 60, a gap of
// 4 and a scale of 1, the 96 minimum wins and the pitch is 100. Drawing and the visible-row
// arithmetic must both use this value, or rows would be placed where the scroll position doesn't
// expect them.
float NativeQuillmereApp::items_view_layout_pitch(NativeFileViewMode mode, const NativeRowMetrics& metrics) const {
  switch (mode) {
    case NativeFileViewMode::Tiles:
      return std::max(metrics.tile_row_height, native_scaled(kTileEntryMinHeight, metrics.scale)) + metrics.item_gap;
    case NativeFileViewMode::Content:
      return std::max(metrics.content_row_height, native_scaled(kTileEntryMinHeight, metrics.scale)) + metrics.item_gap;
    default: return native_view_row_pitch(mode, metrics);
  }
}

// Runs one frame of the view: settles the marquee, fetches the entries, opens the scrolling child,
// works out the page layout, then draws either everything or just the visible rows. The marquee is
// handled last, while the child is still the current window.
void NativeQuillmereApp::show_items_view_virtualized(float width, float height, float extra_bottom,
                                                     std::vector<NativeQuillmereCommand>& raised) {
  const NativeFileViewMode mode = file_view.view_mode;
  const bool icon = mode.is_icon_view();
  const NativeRowMetrics metrics = file_view_row_metrics();
  begin_items_view_frame();
  // The update comes before the reset so that it can still use what the previous frame recorded.
  if (icon) update_file_list_marquee_before_render();
  reset_file_list_marquee_records();

  auto shown = displayed_entries_view();
  if (!shown) {
    show_workspace_error_label(
        native_format_text("error.search_unavailable", {{"error", shown.error().display_text()}}));
    return;
  }
  const NativeEntryList entries = shown->entries;
  // A span owns nothing, so `shown` has to stay alive until the drawing is done.
  const std::span<const NativeEntryGroup> groups = shown->groups;

  const ImVec2 view_min = ImGui::GetCursorScreenPos();
  show_items_area_context_menu(view_min, ImVec2(view_min.x + width, view_min.y + height), raised);
  // Makes ImGui's own vertical step between items equal to the row gap. It stays pushed until
  // after EndChild.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, metrics.item_gap));
  // BeginChild reads a negative size as a distance from the far edge, so a width or height below
  // zero is raised to 0 first.
  ImGui::BeginChild("native_file_workspace_scroll", ImVec2(std::max(width, 0.0f), std::max(height, 0.0f)), false,
                    ImGuiWindowFlags_HorizontalScrollbar | native_child_fill_flags_on_window());
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImGui::SetScrollX(0);
  if (icon) {
    // The request is taken and cleared in one step, so it moves the view once and doesn't fight
    // the user's own scrolling afterwards.
    if (std::optional<float> request = std::exchange(marquee.file_list_scroll_request, std::nullopt)) {
      ImGui::SetScrollY(*request);
    }
  }
  const float view_width = ImGui::GetContentRegionAvail().x;
  const float view_height = window->InnerRect.GetHeight();
  const NativeFileListPageLayout page = native_file_list_page_layout(mode, metrics, view_width, view_height);
  items_view.file_list_page_size = page.page_size;
  items_view.file_list_column_count = page.column_count;
  file_view.file_view_grid_columns = page.column_count;
  const std::uint32_t columns = page.column_count;
  const float gap = metrics.item_gap;
  const float pitch = items_view_layout_pitch(mode, metrics);

  // No groups at all counts as empty, just like groups that have no entries.
  bool empty = true;
  for (const NativeEntryGroup& group : groups) empty = empty && group.entries.empty();

  if (!native_should_virtualize_file_list(file_view.group_key, entries.size())) {
    if (empty) {
      if (std::optional<std::string> message = native_empty_view_message(
              location_kind, search_box.search_query, native_window_search_running(search))) {
        ImGui::TextUnformatted(message->c_str());
      }
    } else if (icon) {
      show_icon_view(mode, groups, columns, gap);
    } else if (mode == NativeFileViewMode::List) {
      show_list_view(groups, metrics.list_row_height, gap);
    } else if (mode == NativeFileViewMode::Tiles) {
      show_tiles_view(groups, metrics.tile_row_height, pitch);
    } else {
      show_content_view(groups, metrics.content_row_height, pitch);
    }
    // The extra room is rounded to 32nds of a point: 10.02 becomes 10.03125. A negative value adds
    // nothing.
    ImGui::Dummy(ImVec2(0, std::round(std::max(extra_bottom, 0.0f) * 32) / 32));
    show_items_view_empty_space_interaction();
    // ImGui works out ContentSize when the window begins, from what was submitted before, so this
    // height is one frame behind.
    marquee.file_list_content_height = window->ContentSize.y;
  } else {
    const std::size_t rows = native_virtual_row_count(mode, entries.size(), columns);
    const float content_height = native_virtual_content_height(rows, pitch, gap);
    const float scroll = ImGui::GetScrollY();
    // An item asked to be scrolled into view whose row is not drawn: its row
    // is centred first, and drawn (and brought into view) in the next frame.
    if (const std::optional<std::size_t> i = native_displayed_entry_index(
            entries, items_view.file_list_scroll_target, items_view.cursor_index_hint)) {
      const std::size_t row = native_virtual_row_of_entry(mode, *i, columns);
      const NativeVisibleRowRange drawn = native_visible_row_range(scroll, scroll + view_height, pitch, rows);
      if (row < drawn.first || row + 1 >= drawn.end) {
        // SetScrollY takes effect when the child next begins, so `scroll` still holds for the rows
        // drawn below.
        ImGui::SetScrollY(native_scroll_offset_centering_row(row, pitch, gap, view_height, content_height));
      }
    }
    const NativeVisibleRowRange drawn = native_visible_row_range(scroll, scroll + view_height, pitch, rows);
    const float origin_y = ImGui::GetCursorPosY();
    const float left = ImGui::GetCursorPosX();
    // Asked once for the whole frame; of the row kinds below, the List rows are the ones given it.
    const bool blocked = file_view_interaction_blocked();
    if (icon) {
      // The icon rows recorded in this frame start at this row and not at row 0, so the number is
      // kept with the marquee's state.
      marquee.file_list_first_drawn_row = drawn.first;
      ImGui::PushID("native_icon_view_virtual");
    } else if (mode == NativeFileViewMode::Tiles) {
      ImGui::PushID("native_tiles_view_virtual");
    } else {
      ImGui::PushID("native_rows_view_virtual");
    }
    for (std::size_t row = drawn.first; row < drawn.end; ++row) {
      // Each row is placed from its index, not from where the last one ended: at a pitch of 100,
      // row 200 lies 20000 below the origin. A row of unexpected height therefore can't shift the
      // others.
      ImGui::SetCursorPos(ImVec2(left, origin_y + static_cast<float>(row) * pitch));
      if (icon) {
        ImGui::SetCursorPosX(left + native_scaled(native_icon_grid_left_margin, metrics.scale));
        const std::size_t first = row * columns;
        // With 5 columns, row 3 covers entries 15 to 19, or fewer at the end of the list. Passing
        // no band leaves out the row background here.
        show_icon_grid_row(entries, first, std::min(entries.size(), first + columns), columns, mode, gap,
                           std::nullopt, row);
      } else if (mode == NativeFileViewMode::List) {
        show_list_entry_row(entries[row], metrics.list_row_height, blocked);
      } else if (mode == NativeFileViewMode::Tiles) {
        // Tiles stand two to a row, so row 3 begins at entry 6.
        show_tiles_row(entries, row * 2, ImGui::GetCursorScreenPos().x, metrics.tile_row_height, pitch);
      } else {
        show_tile_entry(entries[row], std::max(view_width, native_scaled(native_content_row_min_width, metrics.scale)),
                        metrics.content_row_height, true);
      }
    }
    ImGui::PopID();
    // Moving the cursor to the full height and submitting an empty item makes ImGui count the
    // undrawn rows, so the scrollbar covers the whole list.
    ImGui::SetCursorPos(ImVec2(left, origin_y + content_height));
    ImGui::Dummy(ImVec2(0, 0));
    marquee.file_list_content_height = content_height;
  }
  // Must come after the rows, whose records it can then use, and before EndChild, because
  // GetScrollY reads the current window.
  if (icon) process_file_list_marquee(window->InnerRect, ImGui::GetScrollY());
  ImGui::EndChild();
  ImGui::PopStyleVar();
  finish_items_view_frame();
}

}  // namespace quillmere::native
