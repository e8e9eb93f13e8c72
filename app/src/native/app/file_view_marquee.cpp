// Selecting several items with the mouse: Shift+click ranges, Shift+drag
// range selection, and the marquee of the icon views (and the Details view
// when it records its rows) with its automatic scroll.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/app_state/git_checkout_excluded_snapshot.h"
#include "native/file_list/view_geometry.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/theme/text_scale.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "paths/path_parts.h"

namespace quillmere::native {
namespace fs = std::filesystem;

namespace {

// Turns mouse gestures into a selection, either a range from an anchor item to a target or the
// items under a dragged rectangle. The marquee keeps its two corners with x on screen and y
// measured from the origin of the recorded rows, so the rectangle stays attached to the content as
// it scrolls. The update before rendering reads the row tops still on record and must therefore
// run before they are reset. Processing needs tops recorded again; it starts, follows, draws and
// ends the marquee.
bool is_current_entry(const NativeQuillmereState& state, const fs::path& path) {
  return std::any_of(state.entries.begin(), state.entries.end(),
                     [&](const FileEntry& entry) { return paths_equal(entry.path(), path); });
}

}  // namespace

// An anchor missing from the folder's entries fails before anything changes. Otherwise the item
// becomes the sole selection, and waiting drag records are dropped so the gesture selects instead
// of carrying files.
Status NativeQuillmereApp::begin_file_list_mouse_range_selection(const fs::path& path) {
  if (!is_current_entry(state, path)) return fail(ErrorKind::NotFound, "range selection anchor is not visible");
  marquee.file_list_mouse_range_anchor = path;
  items_view.file_list_keyboard_focus = path;
  state.select_path_with_mode(path, NativeSelectionMode::Replace);
  clipboard_drag.drags.drag_payload.reset();
  clipboard_drag.drags.finder_drag_request.reset();
  status.status_message = native_text("status.drag_selecting");
  return {};
}

Status NativeQuillmereApp::extend_file_list_mouse_range_selection(const fs::path& path) {
  if (!is_current_entry(state, path)) return fail(ErrorKind::NotFound, "range selection target is not visible");
  // Without a recorded anchor the target serves as its own, so the range has both ends on one
  // item.
  state.anchor_path = marquee.file_list_mouse_range_anchor ? *marquee.file_list_mouse_range_anchor : path;
  if (Status ranged = select_displayed_range_to_path(path); !ranged) return ranged;
  items_view.file_list_keyboard_focus = path;
  clipboard_drag.drags.drag_payload.reset();
  clipboard_drag.drags.finder_drag_request.reset();
  status.status_message = format_item_count(state.selected_paths.size(), "status.action.selected");
  return {};
}

NativeRowMetrics NativeQuillmereApp::file_view_row_metrics() const {
  // The scale the frame applied: the one the views draw at.
  return native_row_metrics(folder_options.folder_options_view.compact_view, native_ui_scale());
}

// The origin and the hit tests must use the same pitch, or rows would be matched at shifted
// positions.
float NativeQuillmereApp::marquee_row_pitch() const {
  const NativeRowMetrics metrics = file_view_row_metrics();
  return native_marquee_row_pitch(marquee.file_list_row_tops, metrics.list_row_height, metrics.item_gap);
}

// Selects before the rows are drawn, so they can show the new selection in the same frame.
// Releasing the button is not handled here; processing ends the marquee.
void NativeQuillmereApp::update_file_list_marquee_before_render() {
  const ImGuiIO& io = ImGui::GetIO();
  if (!marquee.file_list_marquee_active || !io.MouseDown[ImGuiMouseButton_Left] ||
      marquee.file_list_row_tops.empty()) {
    return;
  }
  const float pitch = marquee_row_pitch();
  const std::optional<float> origin =
      native_marquee_row_origin(marquee.file_list_row_tops, marquee.file_list_first_drawn_row, pitch);
  if (!origin || !ImGui::IsMousePosValid()) return;
  // With the pointer at y 300 and the origin at 100 this stores 200. If scrolling moves the origin
  // to 50, the same pointer gives 250 and the rectangle grows without mouse movement.
  marquee.file_list_marquee_current = {io.MousePos.x, io.MousePos.y - *origin};
  (void)update_file_list_marquee_selection_for_current_layout(pitch);
}

// The active flag and both corners are left alone, so a marquee in progress outlives the records
// of one frame.
void NativeQuillmereApp::reset_file_list_marquee_records() {
  marquee.file_list_row_tops.clear();
  marquee.file_list_first_drawn_row = 0;
  marquee.file_list_icon_grid.reset();
}

void NativeQuillmereApp::record_file_list_icon_marquee_row(NativeFileViewMode mode, std::uint32_t columns) {
  if (!mode.is_icon_view() || file_view.group_key != NativeGroupKey::None) return;
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  marquee.file_list_row_tops.push_back(cursor.y);
  // The first row recorded after a reset fixes the grid; later rows add only their top.
  if (marquee.file_list_icon_grid) return;
  const NativeIconGeometry geometry = native_icon_geometry(mode, native_ui_scale());
  marquee.file_list_icon_grid = NativeFileListIconGrid{
      std::max<std::uint32_t>(columns, 1), cursor.x, geometry.tile_width, geometry.tile_height, geometry.column_pitch};
}

Status NativeQuillmereApp::update_file_list_marquee_selection_for_current_layout(float pitch) {
  if (!marquee.file_list_marquee_active) return {};
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  const NativeEntryList entries = shown->entries;
  const NativeRect rect = native_marquee_rect(marquee.file_list_marquee_start, marquee.file_list_marquee_current);
  // Starts empty, so a rectangle that touches nothing clears the selection.
  std::vector<fs::path> paths;
  if (file_view.view_mode.is_icon_view() && file_view.group_key == NativeGroupKey::None &&
      marquee.file_list_icon_grid) {
    for (std::size_t index : native_icon_grid_marquee_hits(*marquee.file_list_icon_grid, rect, pitch, entries.size())) {
      paths.push_back(entries[index].path());
    }
  } else if (std::optional<NativeIndexRange> hit = native_row_marquee_hits(rect, pitch, entries.size())) {
    // Both ends of the hit are included: first 2 and last 4 give three paths.
    paths.reserve(hit->last - hit->first + 1);
    for (std::size_t i = hit->first; i <= hit->last; ++i) paths.push_back(entries[i].path());
  }
  // Unchanged while the pointer stays over the same items.
  if (paths != state.selected_paths) state.select_paths(std::move(paths));
  return {};
}

void NativeQuillmereApp::process_file_list_marquee(const ImRect& view, float scroll_offset) {
  NativeFileListMarqueeState& m = marquee;
  if (m.file_list_row_tops.empty()) {
    // With no rows there is no origin to measure from, and a press kept here would start a marquee
    // later.
    m.file_list_marquee_pending_start.reset();
    return;
  }
  const float pitch = marquee_row_pitch();
  const float origin = *native_marquee_row_origin(m.file_list_row_tops, m.file_list_first_drawn_row, pitch);
  // The exchange empties the pending press as it is taken, so one press starts one marquee.
  if (std::optional<NativeMarqueePoint> start = std::exchange(m.file_list_marquee_pending_start, std::nullopt)) {
    m.file_list_marquee_active = true;
    m.file_list_marquee_start = {start->x, start->y - origin};
    m.file_list_marquee_current = m.file_list_marquee_start;
    state.select_paths({});
    m.file_list_mouse_range_anchor.reset();
    clipboard_drag.drags.drag_payload.reset();
    clipboard_drag.drags.finder_drag_request.reset();
    status.status_message = native_text("status.drag_selecting");
  }
  if (!m.file_list_marquee_active) return;
  const ImGuiIO& io = ImGui::GetIO();
  // The selection stays as last updated. A press already released by now starts and ends within
  // this one call, leaving nothing selected.
  if (!io.MouseDown[ImGuiMouseButton_Left]) {
    m.file_list_marquee_active = false;
    m.file_list_marquee_pending_start.reset();
    m.file_list_scroll_request.reset();
    m.file_list_icon_grid.reset();
    return;
  }
  if (ImGui::IsMousePosValid()) {
    m.file_list_marquee_current = {io.MousePos.x, io.MousePos.y - origin};
    (void)update_file_list_marquee_selection_for_current_layout(pitch);
    const float band = file_view_row_metrics().list_row_height;
    if (std::optional<float> offset = native_marquee_auto_scroll_offset(io.MousePos.y, view.Min.y, view.Max.y, band,
                                                                        scroll_offset, m.file_list_content_height)) {
      // Only a request is stored here; the repaint gives it a frame to be taken up in.
      m.file_list_scroll_request = *offset;
      shell::request_window_repaint_from_any_thread();
    }
  }
  // Adding the origin turns the stored y back into a screen position.
  NativeRect rect = native_marquee_rect({m.file_list_marquee_start.x, m.file_list_marquee_start.y + origin},
                                        {m.file_list_marquee_current.x, m.file_list_marquee_current.y + origin});
  // Only the drawn rectangle is cut to the view. The selection used the uncut one, so items
  // scrolled out of sight stay selected.
  rect.min_x = std::max(rect.min_x, view.Min.x);
  rect.min_y = std::max(rect.min_y, view.Min.y);
  rect.max_x = std::min(rect.max_x, view.Max.x);
  rect.max_y = std::min(rect.max_y, view.Max.y);
  // A rectangle wholly outside is skipped: y 20 to 80 in a view from 100 to 500 becomes 100 to 80.
  if (rect.max_x > rect.min_x && rect.max_y > rect.min_y) {
    const NativeMarqueeColors colors =
        native_marquee_colors(native_current_windows11_visuals(),
                              native_current_windows11_theme_mode() == NativeWindows11ThemeMode::HighContrast);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(view.Min, view.Max, true);
    draw->AddRectFilled({rect.min_x, rect.min_y}, {rect.max_x, rect.max_y}, native_imgui_color_u32(colors.fill));
    draw->AddRect({rect.min_x + 0.5f, rect.min_y + 0.5f}, {rect.max_x - 0.5f, rect.max_y - 0.5f},
                  native_imgui_color_u32(colors.outline));
    draw->PopClipRect();
  }
  // Keeps frames coming while the marquee is active, even with the mouse still.
  shell::request_window_repaint_from_any_thread();
}

}  // namespace quillmere::native
