// The expanded text preview: a reading mode that takes the window body, with
// a resizable list of the displayed items' names on the left and the large
// preview of the selected item on the right, over one line of its facts.
// The side panes are hidden while it is open (window_layout.cpp).

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/cell_labels.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/formatting_files/size_and_time_text.h"
#include "native/layout/resizable_pane.h"
#include "native/localization/localization.h"
#include "native/theme/focus_indicator.h"
#include "native/theme/visuals.h"
#include "shell/text_drawing.h"
#include "shell/window_fonts.h"

namespace quillmere::native {

namespace {

// Handed to the resize drag as the lower end of its range;
// native_expanded_text_preview_max_list_width gives the upper end from the body width.
constexpr float kListMinWidth = 160;
// A row in a narrower area keeps this width and reaches past the edge, where clipping cuts it.
constexpr float kListRowMinWidth = 120;
// Twice this radius is 8, below the floor of 10 used in the workspace, so the handle reaches 5 to
// each side of the edge; the radius only starts to count above 5.
constexpr float kResizeGrabRadius = 4;
const ImVec4 kErrorColor(180 / 255.0f, 36 / 255.0f, 36 / 255.0f, 1);

ImVec2 vec(float x, float y) { return ImVec2(x, y); }

// A child area limited to the rectangle, filled, with inner margins.
bool begin_area(const char* id, ImVec2 min, ImVec2 max, ImVec2 margin_left_top, ImVec2 margin_right_bottom,
                ImU32 fill) {
  // The fill covers the whole rectangle, margins included, and goes into the parent's draw list.
  // The child itself starts inside the margins and is opened without a background of its own.
  ImGui::GetWindowDrawList()->AddRectFilled(min, max, fill);
  ImGui::SetCursorScreenPos(vec(min.x + margin_left_top.x, min.y + margin_left_top.y));
  // ImGui reads a child size of zero or less as relative to the space that remains, so each side
  // is held at 1 or more. A rectangle 10 wide with margins of 8 and 8 would otherwise ask for -6.
  const ImVec2 size(std::max(max.x - min.x - margin_left_top.x - margin_right_bottom.x, 1.0f),
                    std::max(max.y - min.y - margin_left_top.y - margin_right_bottom.y, 1.0f));
  // The caller must call EndChild whatever this returns; false only means that the contents can be
  // skipped.
  return ImGui::BeginChild(id, size, false, ImGuiWindowFlags_NoBackground);
}

}  // namespace

// Lays out one frame from left to right: the list width is settled first, including this frame's
// drag, because both panes and the dividing line are placed from it.
void NativeQuillmereApp::show_expanded_text_preview_workspace(std::vector<NativeQuillmereCommand>& raised) {
  // Comes before the size check, so it also runs in a frame that has no room to draw.
  take_preview_reads();
  const ImVec2 available = ImGui::GetContentRegionAvail();
  // Written as negated comparisons so that a NaN size leaves here too.
  if (!(available.x > 0) || !(available.y > 0)) return;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float body_width = available.x;
  const float max_width = native_expanded_text_preview_max_list_width(body_width);
  // The stored width is only read here and fitted to the present body, so a window that is made
  // narrow does not overwrite it; only a drag does.
  float list_width =
      native_expanded_text_preview_list_width(right_pane.expanded_text_preview_file_list_width, body_width);

  // The handle: max(2 r, 10) / 2 either side of the edge, r the resize-grab radius.
  const float half = std::max(2 * kResizeGrabRadius, 10.0f) / 2;
  const NativeResizablePaneDrag drag = apply_native_resizable_pane_drag(
      "native_expanded_text_preview_file_list_split", vec(origin.x + list_width - half, origin.y),
      vec(origin.x + list_width + half, origin.y + available.y), false, list_width, kListMinWidth, max_width, 1.0f);
  // A size that cannot be stored is dropped. After a stored one the width is worked out again, so
  // that the panes follow the pointer in this same frame.
  if (drag.changed && native_expanded_text_preview_width_storable(drag.size)) {
    right_pane.expanded_text_preview_file_list_width = drag.size;
    list_width = native_expanded_text_preview_list_width(right_pane.expanded_text_preview_file_list_width, body_width);
  }

  const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
  // Leaves one unit between the panes for the dividing line. With a body of 1000 and a list of 300
  // the viewer starts at 301; when the list takes the whole body it starts at the body's right
  // edge.
  const float viewer_left = std::min(body_width > list_width ? list_width + 1 : list_width, body_width);
  if (begin_area("native_expanded_text_preview_file_list_pane", origin,
                 vec(origin.x + list_width, origin.y + available.y), vec(8, 2), vec(8, 2),
                 native_imgui_color_u32(visuals.panel_fill))) {
    show_expanded_text_preview_file_name_list(raised);
  }
  ImGui::EndChild();

  ImDrawList* draw = ImGui::GetWindowDrawList();
  // Zero alpha means that the handle has no highlight in this frame. The rectangle uses the width
  // after the drag, not the one the handle was tested with.
  if (drag.fill_color.a != 0) {
    draw->AddRectFilled(vec(origin.x + list_width - half, origin.y),
                        vec(origin.x + list_width + half, origin.y + available.y),
                        native_imgui_color_u32(drag.fill_color));
  }
  draw->AddLine(vec(origin.x + list_width, origin.y), vec(origin.x + list_width, origin.y + available.y),
                native_imgui_color_u32(drag.stroke_color), drag.stroke_width);

  if (begin_area("native_expanded_text_preview_viewer_pane", vec(origin.x + viewer_left, origin.y),
                 vec(origin.x + body_width, origin.y + available.y), vec(8, 0), vec(8, 8),
                 ImGui::GetColorU32(ImGuiCol_WindowBg))) {
    show_expanded_text_preview_viewer();
  }
  ImGui::EndChild();
  // The panes were placed by hand and moved the cursor. Going back to the origin and adding one
  // item of the full size makes the parent's layout count the workspace as a single block.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(available);
}

void NativeQuillmereApp::show_expanded_text_preview_viewer() {
  const std::optional<FileEntry> entry = selected_entry();
  if (!entry) {
    show_preview_empty_selection_message();
    return;
  }
  const ImVec2 available = ImGui::GetContentRegionAvail();
  // The facts get their strip first and the preview takes what is left: a strip of 40 out of 400
  // leaves 360. Both heights are raised to at least 1 when passed to BeginChild, where 0 would
  // mean all the remaining space.
  const float strip = native_expanded_text_preview_information_height(available.y);
  const float preview_height = std::max(available.y - strip, 0.0f);
  if (ImGui::BeginChild("native_expanded_text_preview_area", vec(available.x, std::max(preview_height, 1.0f)))) {
    // This inner child is closed inside the branch because it is opened there, while the outer
    // EndChild must run even when its BeginChild returns false.
    ImGui::BeginChild("native_expanded_text_preview_scroll", vec(0, 0), false);
    show_entry_preview_thumbnail(*entry);
    ImGui::EndChild();
  }
  ImGui::EndChild();
  if (ImGui::BeginChild("native_expanded_text_preview_information", vec(available.x, std::max(strip, 1.0f)))) {
    ImGui::Separator();
    show_expanded_text_preview_compact_information(*entry);
  }
  ImGui::EndChild();
}

void NativeQuillmereApp::show_expanded_text_preview_compact_information(const FileEntry& entry) {
  const NativeViewOptions& options = folder_options.folder_options_view;
  const float line = ImGui::GetFrameHeight();
  // Centres the line by moving down half of the spare height: 36 left and a line of 20 give 8. In
  // a strip lower than the line it stays at the top.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max((ImGui::GetContentRegionAvail().y - line) / 2, 0.0f));
  const std::string name = native_display_name_for_entry(entry, options);
  {
    ImFont* bold = shell::interface_fonts().bold;
    // The push and the pop test the same pointer, which keeps the font stack balanced when there
    // is no bold font.
    if (bold != nullptr) ImGui::PushFont(bold);
    // Gives the name the baseline of a framed item, matching the frame height used for centring;
    // SameLine carries that baseline on to the parts that follow.
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(name.data(), name.data() + name.size());
    if (bold != nullptr) ImGui::PopFont();
  }
  const auto part = [](const std::string& text) {
    ImGui::SameLine();
    ImGui::TextDisabled("|");
    ImGui::SameLine();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
  };
  part(native_file_type_label_for_entry(entry));
  // An item without a size or a modified time gets no part at all, so no separator is left
  // standing with nothing after it.
  if (entry.size) part(format_optional_size(entry.size));
  if (entry.modified) part(native_modified_date_cell_label(entry.modified));
}

void NativeQuillmereApp::show_expanded_text_preview_file_name_list(std::vector<NativeQuillmereCommand>& raised) {
  (void)raised;
  Result<NativeDisplayedEntries::View> view = displayed_entries_view();
  // The error takes the place of the rows, and the page size and column count keep their earlier
  // values.
  if (!view) {
    ImGui::PushStyleColor(ImGuiCol_Text, kErrorColor);
    ImGui::TextUnformatted(
        native_format_text("error.search_unavailable", {{"error", view.error().display_text()}}).c_str());
    ImGui::PopStyleColor();
    return;
  }
  const bool compact = false;
  const NativeExpandedListRowMetrics metrics = native_expanded_text_preview_row_metrics(native_current_effective_text_scale(), compact);
  const float visible = ImGui::GetWindowDrawList()->GetClipRectMax().y - ImGui::GetWindowDrawList()->GetClipRectMin().y;
  const float pitch = metrics.height + metrics.gap;
  // The number of whole rows that fit, at least one: 300 visible at a pitch of 24 gives 12. The
  // finiteness checks come before the cast because converting NaN or infinity to an integer is
  // undefined.
  items_view.file_list_page_size =
      std::isfinite(pitch) && pitch > 0 && std::isfinite(visible) ? std::max<std::uint32_t>(1, static_cast<std::uint32_t>(visible / pitch)) : 1;
  items_view.file_list_column_count = 1;
  // The spacing must equal the gap counted in the pitch, since the clipper places rows by
  // multiples of it; otherwise rows would drift from their computed positions.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, vec(0, metrics.gap));
  ImGui::BeginChild("native_expanded_text_preview_file_name_list_scroll", vec(0, 0), false);
  const NativeEntryList entries = view->entries;
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(entries.size()), pitch);
  // Only the rows in the clipper's range are built, so a long folder costs about as much per frame
  // as a screenful.
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      show_expanded_text_preview_file_name_row(entries[static_cast<std::size_t>(i)], metrics.height);
    }
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

void NativeQuillmereApp::show_expanded_text_preview_file_name_row(const FileEntry& entry, float row_height) {
  const std::filesystem::path path = entry.path();
  // While this item's name is being edited, the field stands in for the whole row, without
  // selection paint or click handling.
  if (show_inline_rename_field(path)) return;
  const bool selected = std::find(state.selected_paths.begin(), state.selected_paths.end(), path) !=
                        state.selected_paths.end();
  const float width = std::max(ImGui::GetContentRegionAvail().x, kListRowMinWidth);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + width, min.y + row_height);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (selected) draw->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_Header));
  ImGui::PushID("native_expanded_text_preview_file_name_row");
  // Every row's button has the same label, so the path is what keeps their ImGui ids apart.
  ImGui::PushID(path.c_str());
  const bool clicked = ImGui::InvisibleButton("row", vec(width, row_height));
  // The item queries refer to the last item submitted, so they must directly follow the button.
  const bool double_clicked = ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  const bool secondary = ImGui::IsItemClicked(ImGuiMouseButton_Right);
  ImGui::PopID();
  ImGui::PopID();
  const std::string name = native_display_name_for_entry(entry, folder_options.folder_options_view);
  const float text_y = min.y + (row_height - ImGui::GetFontSize()) / 2;
  // Intersected with the clip already in force, so a long name is cut at the row's edge and at the
  // visible area.
  draw->PushClipRect(min, max, true);
  shell::draw_text(*draw, vec(min.x + 24, text_y), ImGui::GetColorU32(ImGuiCol_Text), name.data(),
                   name.data() + name.size());
  draw->PopClipRect();
  const bool focused = keyboard_focus.focus_region == NativeFocusRegion::ItemsView &&
                       items_view.file_list_keyboard_focus && *items_view.file_list_keyboard_focus == path;
  if (selected || focused) paint_native_focus_indicator(*draw, NativeRect{min.x, min.y, max.x, max.y}, true);
  if (items_view.file_list_scroll_target && *items_view.file_list_scroll_target == path) {
    // Cleared as it is used, so the list is centred on the row once and can then be scrolled
    // freely.
    items_view.file_list_scroll_target.reset();
    ImGui::SetScrollHereY(0.5f);
  }
  // Tested before the single click and left by return, so the click branch cannot run as well in
  // this frame.
  if (double_clicked) {
    state.select_path_with_mode(path, NativeSelectionMode::Replace);
    handle_ui_command(NativeQuillmereCommand{NativeCommandKind::Open});
    return;
  }
  if (clicked) {
    keyboard_focus.focus_region = NativeFocusRegion::ItemsView;
    items_view.file_list_keyboard_focus = path;
    state.select_path_with_mode(path, NativeSelectionMode::Replace);
    status.show_status(native_format_text("status.selected_name", {{"name", native_path_title(path)}}));
    return;
  }
  // A right press on a row already selected changes nothing, which keeps a selection of several
  // items whole; on another row it selects that row alone.
  if (secondary && !selected) {
    items_view.file_list_keyboard_focus = path;
    state.select_path_with_mode(path, NativeSelectionMode::Replace);
  }
}

}  // namespace quillmere::native
