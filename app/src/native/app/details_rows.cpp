// The Details view's rows: the whole table (groups with their header lines,
// or the empty-folder message) and the virtualised form that lays out only
// the visible rows of a large ungrouped folder; each row's background,
// check box, icon, name (or the rename field), text cells and focus ring,
// and what the pointer did to it this frame. Rows are laid out at one pitch,
// row height + gap, in both forms, and nothing is kept in a row between
// frames: hover and pressed looks follow the pointer only.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "native/accessibility/accessibility_actions.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/app/native_quillmere_app.h"
#include "native/file_list/cell_labels.h"
#include "native/file_list/details_cell_texts.h"
#include "native/file_list/details_colors.h"
#include "native/file_list/details_row_geometry.h"
#include "native/file_list/file_view_menus.h"
#include "native/file_list/keyboard_selection.h"
#include "native/file_list/row_icons.h"
#include "native/file_list/view_geometry.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/formatting_files/item_counts.h"
#include "native/formatting_files/pop_up_descriptions.h"
#include "native/formatting_files/size_text.h"
#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "native/toolbar/file_kind_icons.h"
#include "paths/path_parts.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

ImVec2 vec(float x, float y) { return {x, y}; }
ImU32 u32(NativeColor color) { return native_imgui_color_u32(color); }

// A press and release on the item without a drag between.
bool clicked_without_drag(bool released) {
  return released && ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
         !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left);
}

}  // namespace

// What every row of one frame shares, worked out once.
struct NativeQuillmereApp::DetailsRowFrame {
  std::vector<NativeQuillmereCommand>* raised = nullptr;
  const std::vector<NativeDetailsColumnKey>* columns = nullptr;
  NativeDetailsRowMetrics metrics;
  NativeDetailsColors colors;
  float scale = 1;
  NativeDetailsColumnWidths widths;  // as drawn, at the scale
  float columns_width = 0;
  bool check_boxes = false;
  bool hover_bars = true;
  bool interaction_blocked = false;
  bool shift = false;
  bool command = false;
  bool alt = false;
  // The ungrouped Details view of a folder or of Home: drags from text
  // cells and beside them draw a marquee.
  bool runs_marquee = false;
};

bool NativeQuillmereApp::file_list_interaction_blocked() const {
  return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel) ||
         modal_dialog_holds_file_operations();
}

NativeQuillmereApp::DetailsRowFrame NativeQuillmereApp::details_row_frame(
    std::vector<NativeQuillmereCommand>& raised, const std::vector<NativeDetailsColumnKey>& columns) const {
  const NativeViewOptions& options = folder_options.folder_options_view;
  const ImGuiIO& io = ImGui::GetIO();
  DetailsRowFrame frame;
  frame.raised = &raised;
  frame.columns = &columns;
  frame.scale = native_ui_scale();
  frame.metrics = native_details_row_metrics(options.compact_view, frame.scale);
  frame.colors = native_details_colors(native_current_windows11_theme_mode());
  frame.widths = native_details_column_widths_at_scale(details_columns.details_column_widths, frame.scale);
  frame.columns_width = native_details_columns_total_width(columns, frame.widths);
  frame.check_boxes = options.item_check_boxes;
  frame.hover_bars = options.show_hover_bars;
  frame.interaction_blocked = file_list_interaction_blocked();
  frame.shift = io.KeyShift;
  // Control with a click is the secondary click (raw input): Super is the
  // command key that toggles.
  frame.command = io.KeyCtrl || io.KeySuper;
  frame.alt = io.KeyAlt;
  frame.runs_marquee = items_view_runs_marquee(file_view.group_key != NativeGroupKey::None);
  return frame;
}

void NativeQuillmereApp::write_details_page_size(const NativeDetailsRowMetrics& metrics, float visible_height) {
  items_view.file_list_page_size = native_rows_per_page(visible_height, metrics.pitch());
  items_view.file_list_column_count = 1;
}

void NativeQuillmereApp::show_file_list_rows(std::vector<NativeQuillmereCommand>& raised,
                                             const std::vector<NativeDetailsColumnKey>& columns) {
  // A finished drag is forgotten; the rows ask the selection lookup, not
  // the list, since a marquee may select thousands.
  begin_items_view_frame();
  const DetailsRowFrame frame = details_row_frame(raised, columns);
  write_details_page_size(
      frame.metrics, ImGui::GetWindowDrawList()->GetClipRectMax().y - ImGui::GetWindowDrawList()->GetClipRectMin().y);
  auto shown = displayed_entries_view();
  if (!shown) {
    show_search_unavailable_label(shown.error());
    return;
  }
  const bool all_empty = std::all_of(shown->groups.begin(), shown->groups.end(),
                                     [](const NativeEntryGroup& group) { return group.entries.empty(); });
  if (all_empty) {
    if (std::optional<std::string> message = native_empty_view_message(location_kind, search_box.search_query,
                                                                       native_window_search_running(search))) {
      show_empty_folder_content_message(*message);
    }
    return;
  }
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  float y = origin.y;
  const float pitch = frame.metrics.pitch();
  const ImVec4 strong = ImGui::GetStyle().Colors[ImGuiCol_Text];
  std::size_t row_index = 0;
  for (const NativeEntryGroup& group : shown->groups) {
    if (!group.label.empty()) {
      const std::string header = native_group_header_text(group.label, group.entries.size());
      ImGui::SetCursorScreenPos(
          vec(origin.x + native_scaled(8), y + (frame.metrics.row_height - ImGui::GetTextLineHeight()) / 2));
      ImGui::PushStyleColor(ImGuiCol_Text, strong);
      ImGui::TextUnformatted(header.c_str());
      ImGui::PopStyleColor();
      y += pitch;
    }
    for (const FileEntry& entry : group.entries) {
      ImGui::SetCursorScreenPos(vec(origin.x, y));
      show_details_entry_row(frame, entry, row_index++);
      y += pitch;
    }
  }
  // The table ends at its last row; the gap below it is not content.
  ImGui::SetCursorScreenPos(vec(origin.x, y - frame.metrics.gap));
}

void NativeQuillmereApp::show_file_list_rows_virtualized(std::vector<NativeQuillmereCommand>& raised,
                                                         const std::vector<NativeDetailsColumnKey>& columns,
                                                         float available_width, float available_height,
                                                         float bottom_padding) {
  begin_items_view_frame();
  const DetailsRowFrame frame = details_row_frame(raised, columns);
  write_details_page_size(frame.metrics, available_height);
  auto shown = displayed_entries_view();
  if (!shown) {
    show_search_unavailable_label(shown.error());
    return;
  }
  const NativeEntryList entries = shown->entries;
  const bool virtualised = entries.size() >= native_details_virtualize_min_entries;
  const float pitch = frame.metrics.pitch();
  const std::size_t count = entries.size();
  // The content ends at the last row, which is never cut off.
  const float content_height = native_virtual_content_height(count, pitch, frame.metrics.gap);
  // A table wider than the area scrolls sideways, its header with it.
  if (virtualised) ImGui::SetNextWindowContentSize(vec(frame.columns_width, content_height));
  reset_details_scroll_x_where_due(columns, available_width);
  if (!ImGui::BeginChild("native_file_workspace_scroll", vec(available_width, available_height), false,
                         ImGuiWindowFlags_HorizontalScrollbar | native_child_fill_flags_on_window())) {
    ImGui::EndChild();
    return;
  }
  begin_details_scroll_area_marquee(frame.runs_marquee);
  if (!virtualised) {
    show_file_list_rows(raised, columns);
    ImGui::Dummy(vec(0, std::round(bottom_padding * 32) / 32));
    show_items_view_empty_space_interaction();
    finish_details_scroll_area_marquee(frame.runs_marquee, ImGui::GetCurrentWindow()->ContentSize.y);
    items_view.details_scroll_x = ImGui::GetScrollX();
    ImGui::EndChild();
    return;
  }

  const float visible_height = ImGui::GetWindowHeight();
  float scroll = ImGui::GetScrollY();
  NativeVisibleRowRange range = native_visible_row_range(scroll, scroll + visible_height, pitch, count);
  // A keyboard move to a row far outside the laid-out ones (End in a long
  // folder) scrolls it to the middle first, so that it is laid out now.
  // The keyboard's move says where its row is: no walk of the list.
  if (const std::optional<std::size_t> i = native_displayed_entry_index(
          entries, items_view.file_list_scroll_target, items_view.cursor_index_hint)) {
    if (*i < range.first || *i >= range.end) {
      scroll = native_scroll_offset_centering_row(*i, pitch, frame.metrics.gap, visible_height, content_height);
      ImGui::SetScrollY(scroll);
      range = native_visible_row_range(scroll, scroll + visible_height, pitch, count);
    }
  }
  // The content's top in screen space, at this frame's scroll position (a
  // scroll asked for above applies from the next frame).
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float content_top = top.y;
  marquee.file_list_first_drawn_row = range.first;
  for (std::size_t i = range.first; i < range.end; ++i) {
    ImGui::SetCursorScreenPos(vec(top.x, content_top + static_cast<float>(i) * pitch));
    show_details_entry_row(frame, entries[i], i);
  }
  finish_details_scroll_area_marquee(frame.runs_marquee, content_height);
  items_view.details_scroll_x = ImGui::GetScrollX();
  ImGui::EndChild();
}

void NativeQuillmereApp::reset_details_scroll_x_where_due(const std::vector<NativeDetailsColumnKey>& columns,
                                                          float area_width) {
  const float columns_width = native_details_columns_total_width(
      columns, native_details_column_widths_at_scale(details_columns.details_column_widths, native_ui_scale()));
  std::pair<NativeLocationKind, fs::path> location{location_kind, state.current_path};
  // Another folder or location starts at the left edge, and a table no
  // wider than its area is not scrolled at all (a rename's field, or a
  // column made narrower, may have left it scrolled).
  if (items_view.details_scrolled_location != location || columns_width <= area_width) {
    ImGui::SetNextWindowScroll(ImVec2(0, -1));
    items_view.details_scroll_x = 0;
  }
  items_view.details_scrolled_location = std::move(location);
}

void NativeQuillmereApp::begin_details_scroll_area_marquee(bool runs_marquee) {
  if (!runs_marquee) return;
  if (std::optional<float> request = std::exchange(marquee.file_list_scroll_request, std::nullopt)) {
    ImGui::SetScrollY(*request);
  }
}

void NativeQuillmereApp::finish_details_scroll_area_marquee(bool runs_marquee, float content_height) {
  // Every row is drawn: a drag that stopped on one lets go of what it
  // carried, and a double-clicked one opens (last, as it may change folder).
  finish_stopped_item_drag();
  if (runs_marquee) {
    marquee.file_list_content_height = content_height;
    process_file_list_marquee(ImGui::GetCurrentWindow()->InnerRect, ImGui::GetScrollY());
  }
  open_pending_file_view_entry();
}

void NativeQuillmereApp::show_details_entry_row(const DetailsRowFrame& frame, const FileEntry& entry,
                                                std::size_t row_index) {
  const fs::path path = entry.path();
  const std::string& path_text = path.native();
  ImGui::PushID("file-details-row");
  ImGui::PushID(path_text.data(), path_text.data() + path_text.size());
  show_details_entry_row_inner(frame, entry, row_index);
  ImGui::PopID();
  ImGui::PopID();
}

void NativeQuillmereApp::show_details_entry_row_inner(const DetailsRowFrame& frame, const FileEntry& entry,
                                                      std::size_t row_index) {
  const fs::path path = entry.path();
  const NativeViewOptions& options = folder_options.folder_options_view;
  const NativeDetailsColumnWidths& widths = frame.widths;
  const NativeDetailsRowMetrics& metrics = frame.metrics;
  const NativeDetailsColors& colors = frame.colors;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImVec2 clip_min = draw.GetClipRectMin();
  const ImVec2 clip_max = draw.GetClipRectMax();
  const ImGuiIO& io = ImGui::GetIO();

  const bool selected = selected_lookup.contains(path);
  const bool renaming = inline_rename.rename && paths_equal(inline_rename.rename->path, path);
  const bool excluded = entry_is_git_checkout_excluded(path);
  const bool dimmed = state.is_cut_path(path) || excluded;

  // Layout and background.
  const ImVec2 top_left = ImGui::GetCursorScreenPos();
  marquee.file_list_row_tops.push_back(top_left.y);
  const float row_width = native_details_row_width(frame.columns_width, top_left.x, clip_max.x);
  const NativeRect row{top_left.x, top_left.y, top_left.x + row_width, top_left.y + metrics.row_height};
  if (selected) {
    draw.AddRectFilled(vec(row.min_x, row.min_y), vec(row.max_x, row.max_y), u32(colors.selected_row_fill));
  } else if (!frame.interaction_blocked && frame.hover_bars && ImGui::IsWindowHovered() && io.MousePos.x >= row.min_x &&
             io.MousePos.x <= row.max_x && io.MousePos.y >= row.min_y && io.MousePos.y <= row.max_y) {
    draw.AddRectFilled(vec(row.min_x, row.min_y), vec(row.max_x, row.max_y), u32(colors.hovered_row_fill));
  }

  // What the pointer did to the row's parts this frame.
  bool row_primary_click = false, row_secondary_click = false, row_double_click = false;
  bool cell_primary_click = false, cell_secondary_click = false, cell_double_click = false;
  ImVec2 response_min(row.max_x, row.max_y), response_max(row.min_x, row.min_y);
  auto join = [&](ImVec2 min, ImVec2 max) {
    response_min = vec(std::min(response_min.x, min.x), std::min(response_min.y, min.y));
    response_max = vec(std::max(response_max.x, max.x), std::max(response_max.y, max.y));
  };
  ImGuiID row_id = 0;
  // The drags of the row's icon and name, and of its text cells.
  NativeFileItemResponse row_part, cells;

  // The texts drawn, kept for the row's cells on the accessibility bus (the
  // storage of the last row's reused).
  const bool describing = native_accessibility_tree().active();
  thread_local std::vector<std::string> cell_texts;
  if (describing) cell_texts.resize(frame.columns->size());
  std::size_t column_index = 0;
  float x = row.min_x;
  for (NativeDetailsColumnKey key : *frame.columns) {
    const std::size_t column = column_index++;
    const float width = std::max(widths.of(key), 0.0f);
    const float cell_left = x;
    const float cell_right = x + width;
    x = cell_right;
    const ImVec4 cell_clip(std::max(cell_left, clip_min.x), std::max(row.min_y, clip_min.y),
                           std::min(cell_right, clip_max.x), std::min(row.max_y, clip_max.y));
    if (key == NativeDetailsColumnKey::Name) {
      ImGui::PushClipRect(vec(cell_clip.x, cell_clip.y), vec(cell_clip.z, cell_clip.w), false);
      const float middle = row.min_y + metrics.row_height / 2;
      if (frame.check_boxes) {
        const float box = ImGui::GetFrameHeight();
        ImGui::SetCursorScreenPos(vec(cell_left + 2, middle - box / 2));
        show_item_check_box_for_entry(entry, selected);
      }
      // The icon, hidden from assistive technology; its clicks are the name's.
      const float icon_box = native_row_icon_box_at(frame.scale);
      ImGui::SetCursorScreenPos(vec(cell_left + native_details_name_offset(frame.check_boxes, frame.scale) - icon_box -
                                        native_scaled(4, frame.scale),
                                    middle - icon_box / 2));
      const bool icon_released = show_entry_row_icon(entry);
      join(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
      handle_details_row_part_drag(frame, entry, row_part, false);
      if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) row_double_click = true;
      if (clicked_without_drag(icon_released)) row_primary_click = true;
      if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) row_secondary_click = true;

      const float button_width = native_details_name_button_width(widths.name, frame.check_boxes, frame.scale);
      const float name_left = cell_left + native_details_name_offset(frame.check_boxes, frame.scale);
      if (renaming) {
        ImGui::SetCursorScreenPos(vec(name_left, middle - ImGui::GetFrameHeight() / 2));
        show_inline_rename_field(path, button_width);
        join(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        row_id = ImGui::GetItemID();
      } else {
        ImGui::SetCursorScreenPos(vec(name_left, middle - metrics.text_cell_height / 2));
        const bool released =
            ImGui::InvisibleButton("native_details_name", vec(button_width, metrics.text_cell_height),
                                   ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
        row_id = ImGui::GetItemID();
        join(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) row_double_click = true;
        if (clicked_without_drag(released)) row_primary_click = true;
        if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) row_secondary_click = true;
        const std::string name = native_details_name_cell_text(entry, options);
        if (describing) cell_texts[column].assign(name);
        const ImU32 ink = selected ? u32(colors.selected_text)
                          : dimmed ? u32(colors.dimmed_name_text)
                                   : u32(colors.name_text);
        const float text_y = middle - ImGui::GetTextLineHeight() / 2;
        const float text_right = std::min(name_left + button_width, cell_right);
        ImGui::PushStyleColor(ImGuiCol_Text, ink);
        shell::draw_text_with_ellipsis(draw, vec(name_left, text_y), vec(text_right, row.max_y), text_right, text_right,
                                       name.c_str(), name.c_str() + name.size());
        ImGui::PopStyleColor();
        if (ImGui::IsItemHovered() && GImGui->HoveredIdTimer > 0.5f) {
          if (const std::optional<std::string> hover = file_entry_hover_text(entry)) {
            ImGui::SetTooltip("%s", hover->c_str());
          }
        }
        // A drag from the name carries the selection (or this item alone);
        // a folder row takes drops.
        handle_details_row_part_drag(frame, entry, row_part, false);
        take_drops_on_file_view_item(entry);
      }
      ImGui::PopClipRect();
      continue;
    }

    // A text cell: painted, not laid out; its allocation senses the pointer.
    ImGui::SetCursorScreenPos(vec(cell_left, row.min_y + (metrics.row_height - metrics.text_cell_height) / 2));
    const bool released = ImGui::InvisibleButton(native_details_column_key_storage_text(key).data(),
                                                 vec(std::max(width, 1.0f), metrics.text_cell_height),
                                                 ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    join(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) cell_double_click = true;
    if (clicked_without_drag(released)) cell_primary_click = true;
    if (ImGui::IsItemClicked(ImGuiMouseButton_Right)) cell_secondary_click = true;
    handle_details_row_part_drag(frame, entry, cells, true);
    const std::string text = details_text_cell_text(key, entry);
    if (describing) cell_texts[column].assign(text);
    if (text.empty() || cell_clip.z <= cell_clip.x) continue;
    const float text_width = ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size()).x;
    const float text_x =
        native_details_text_cell_x(cell_left, cell_right, text_width, key == NativeDetailsColumnKey::Size, frame.scale);
    const float text_y = row.min_y + (metrics.row_height - ImGui::GetTextLineHeight()) / 2;
    shell::draw_text(draw, nullptr, 0, vec(text_x, text_y),
                     selected ? u32(colors.selected_text) : u32(colors.cell_text), text.c_str(),
                     text.c_str() + text.size(), 0, &cell_clip);
  }

  // The focus ring: on the keyboard's row alone, while the Items view has
  // the keyboard, so that it shows apart from the selected rows' fill.
  const bool keyboard_row = keyboard_focus.focus_region == NativeFocusRegion::ItemsView &&
                            !address_bar.address_list_open && items_view.file_list_keyboard_focus &&
                            paths_equal(*items_view.file_list_keyboard_focus, path);
  if (keyboard_row) {
    paint_native_focus_indicator(draw, {response_min.x, response_min.y, response_max.x, response_max.y}, true);
  }
  note_keyboard_context_menu_item(path, response_min, response_max);
  // The drop-target look over the row's parts; the selected rows are what
  // the window's own drag carries.
  if (!frame.interaction_blocked && response_min.x < response_max.x) {
    const bool hovered = ImGui::IsMouseHoveringRect(response_min, response_max) &&
                         ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    paint_internal_drag_drop_target_feedback(draw, response_min, response_max, hovered && !selected,
                                             entry.is_dir && !excluded);
  }

  // The row's node for assistive technology, and its Open action.
  NativeAccessibilityTree& tree = native_accessibility_tree();
  bool open_requested = false;
  // With no assistive technology on, the label is not even built.
  if (!renaming && row_id != 0 && tree.active()) {
    if (native_file_entry_accessibility(tree, row_id, path.native(),
                                        native_file_item_accessibility_label(entry, options, selected), selected)) {
      tree.node(row_id).focused = keyboard_row;
      // Its part in view (a row wider than the view goes on past it).
      tree.node(row_id).rect = std::array{std::max(row.min_x, clip_min.x), std::max(row.min_y, clip_min.y),
                                          std::min(row.max_x, clip_max.x), std::min(row.max_y, clip_max.y)};
    }
    open_requested = native_file_entry_accessibility_open_requested(tree, row_id);
    take_file_entry_selection_requests(tree, row_id, path, selected);
    describe_details_row_cells(frame, row_id, row_index, row.min_x, cell_texts);
  }

  // The keyboard: the first row drawn after the Items view was asked for takes it.
  if (!renaming && keyboard_focus.focus_request == NativeFocusRegion::ItemsView) keyboard_focus.focus_request.reset();
  if (row_primary_click || cell_primary_click) keyboard_focus.focus_region = NativeFocusRegion::ItemsView;

  // The first event that applies. While the row is renamed its field keeps
  // the pointer: a double-click there selects a word and opens nothing.
  const bool double_click = !renaming && (row_double_click || cell_double_click);
  if (open_requested || double_click) {
    // The release that ends the double-click is no click on the item.
    inline_rename.pending_rename_click.reset();
    items_view.last_plain_click = std::pair(path, now());
    state.select_path_with_mode(path, NativeSelectionMode::Replace);
    items_view.file_list_keyboard_focus = path;
    // Opened as the other views open it (an archive is extracted, a
    // shortcut followed), once every row is drawn.
    item_interaction.pending_open = path;
  } else if (!renaming && (row_primary_click || cell_primary_click)) {
    const NativeSelectionMode mode = native_details_click_selection_mode(frame.shift, frame.command);
    if (Status clicked = handle_file_list_primary_click_for_path(path, mode, now()); !clicked) {
      status.error_message = clicked.error().display_text();
    }
  }

  // A secondary click on the name selects an item outside the selection
  // alone (one inside keeps it all); on a text cell it is empty space.
  if (row_secondary_click) {
    if (!selected) {
      items_view.file_list_keyboard_focus = path;
      state.select_path_with_mode(path, NativeSelectionMode::Replace);
    }
  } else if (cell_secondary_click) {
    if (Status cleared = handle_file_list_empty_space_click(); !cleared) {
      status.error_message = cleared.error().display_text();
    }
  }

  // A range selection follows the pointer over the rows; a drag that
  // stopped on this row lets go once the rows are drawn.
  if (!frame.interaction_blocked && marquee.file_list_mouse_range_anchor && io.MouseDown[ImGuiMouseButton_Left] &&
      !row_part.drag_started && !cells.drag_started && (row_part.hovered || cells.hovered)) {
    if (Status extended = extend_file_list_mouse_range_selection(path); !extended) {
      status.error_message = extended.error().display_text();
    }
  }
  if (row_part.drag_stopped || cells.drag_stopped) {
    marquee.file_list_mouse_range_anchor.reset();
    item_interaction.drag_stopped_in_frame = true;
  }

  // The empty area right of the cells: a click clears, a drag draws a marquee.
  const NativeRect clip{clip_min.x, clip_min.y, clip_max.x, clip_max.y};
  if (std::optional<NativeRect> trailing = native_details_trailing_space_rect(row, response_max.x, clip)) {
    handle_file_list_empty_area(ImGui::GetID("native_file_list_row_trailing_empty_space"),
                                ImRect(trailing->min_x, trailing->min_y, trailing->max_x, trailing->max_y),
                                frame.runs_marquee, false);
  }

  // Scroll into view: the row is centred in the visible area.
  if (items_view.file_list_scroll_target && paths_equal(*items_view.file_list_scroll_target, path)) {
    items_view.file_list_scroll_target.reset();
    const float centre = (response_min.y + response_max.y) / 2;
    ImGui::SetScrollFromPosY(centre - ImGui::GetWindowPos().y, 0.5f);
  }
  ImGui::SetCursorScreenPos(top_left);
  ImGui::Dummy(vec(row_width, metrics.row_height));
}

void NativeQuillmereApp::describe_details_row_cells(const DetailsRowFrame& frame, ImGuiID row_id,
                                                    std::size_t row_index, float row_left,
                                                    const std::vector<std::string>& cell_texts) {
  NativeAccessibilityTree& tree = native_accessibility_tree();
  const NativeAccessibilityNode* table = tree.find(items_view_accessible_list);
  if (table == nullptr || !table->table) return;
  // The row of a table; each column's cell under it, holding its text.
  NativeAccessibilityNode& row = tree.node(row_id);
  row.role = NativeAccessibilityRole::Row;
  const std::optional<std::array<float, 4>> row_rect = row.rect;
  // The cells from the row's start, which may lie left of the view.
  float left = row_left;
  int column = 0;
  for (const NativeDetailsColumnKey key : *frame.columns) {
    ImGui::PushID(static_cast<int>(key));
    const ImGuiID cell_id = ImGui::GetID("accessible-cell");
    ImGui::PopID();
    NativeAccessibilityNode& cell = tree.node(cell_id);
    cell.role = NativeAccessibilityRole::TableCell;
    cell.parent = row_id;
    const std::size_t at = static_cast<std::size_t>(column);
    cell.label.assign(at < cell_texts.size() ? std::string_view(cell_texts[at]) : std::string_view());
    cell.text_value = cell.label;
    cell.cell = NativeAccessibilityNode::Cell{items_view_accessible_list, static_cast<int>(row_index), column++};
    const float width = std::max(frame.widths.of(key), 0.0f);
    if (row_rect) {
      cell.rect = std::array{std::clamp(left, (*row_rect)[0], (*row_rect)[2]), (*row_rect)[1],
                             std::clamp(left + width, (*row_rect)[0], (*row_rect)[2]), (*row_rect)[3]};
    }
    left += width;
  }
}

void NativeQuillmereApp::handle_details_row_part_drag(const DetailsRowFrame& frame, const FileEntry& entry,
                                                      NativeFileItemResponse& part, bool text_cell) {
  const bool started_before = part.drag_started;
  part.add_last_item(item_interaction, false);
  const ImGuiID id = ImGui::GetItemID();
  if (part.drag_started && !started_before) {
    NativeItemDragKind kind = NativeItemDragKind::Internal;
    if (frame.shift && !frame.alt && !frame.command) {
      kind = NativeItemDragKind::Range;
    } else if (text_cell && !frame.alt && !frame.command) {
      kind = NativeItemDragKind::Marquee;
    }
    item_interaction.drag_kind = kind;
    if (kind == NativeItemDragKind::Range) {
      if (Status begun = begin_file_list_mouse_range_selection(entry.path()); !begun) {
        status.error_message = begun.error().display_text();
      }
    } else if (kind == NativeItemDragKind::Marquee && frame.runs_marquee && ImGui::IsMousePosValid()) {
      // From the press: the drag is seen only once the pointer has moved
      // some way, maybe off the row it was pressed on.
      const ImVec2 pressed = ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Left];
      marquee.file_list_marquee_pending_start = NativeMarqueePoint{pressed.x, pressed.y};
    }
  }
  // The window's drag is carried by the part it started on, every frame it lasts.
  if (item_interaction.dragging_part == id && item_interaction.drag_kind == NativeItemDragKind::Internal) {
    carry_file_view_item_drag(entry);
  }
}

std::string NativeQuillmereApp::details_text_cell_text(NativeDetailsColumnKey key, const FileEntry& entry) {
  switch (key) {
    case NativeDetailsColumnKey::DateModified: return native_modified_date_cell_label(entry.modified);
    case NativeDetailsColumnKey::Type: return file_entry_type_label_for_view(entry);
    case NativeDetailsColumnKey::Size: return format_file_list_size_cell(entry.size);
    case NativeDetailsColumnKey::Location:
      if (location_kind == NativeLocationKind::Trash) {
        const NativeTrashOrigin* origin = current_trash_entries_snapshot().origin_of(entry.path());
        if (origin != nullptr && origin->item.original_location) {
          if (std::optional<fs::path> parent = path_parent(*origin->item.original_location)) {
            return native_visible_name_text(native_precompose_hangul_syllables_for_display(parent->native()));
          }
        }
        return native_text("trash.original_location_unknown");
      }
      return native_details_location_cell_text(entry.path(), location_column_base_folder());
    case NativeDetailsColumnKey::Name: return native_details_name_cell_text(entry, folder_options.folder_options_view);
  }
  return {};
}

std::optional<std::string> NativeQuillmereApp::file_entry_hover_text(const FileEntry& entry) const {
  return native_file_pop_up_description_for_entry_with_folder_size_scan(entry, folder_options.folder_options_view);
}

void NativeQuillmereApp::show_item_check_box_for_entry(const FileEntry& entry, bool selected) {
  if (!folder_options.folder_options_view.item_check_boxes) return;
  bool ticked = selected;
  const bool clicked = ImGui::Checkbox("##item-check-box", &ticked);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Select item");
  NativeAccessibilityTree& tree = native_accessibility_tree();
  if (tree.active()) {
    NativeAccessibilityNode& node = tree.node(ImGui::GetItemID());
    node.role = NativeAccessibilityRole::CheckBox;
    node.selected = selected;
    node.label = native_file_item_check_box_accessibility_label(entry, folder_options.folder_options_view, selected);
  }
  if (!clicked) return;
  auto shown = displayed_entries_view();
  if (!shown) {
    status.error_message = shown.error().display_text();
    return;
  }
  const fs::path path = entry.path();
  const bool displayed =
      std::any_of(shown->entries.begin(), shown->entries.end(), [&](const FileEntry& e) { return e.path_is(path); });
  if (!displayed) {
    status.error_message =
        IoError::make(ErrorKind::InvalidInput, "item check box target is not visible").display_text();
    return;
  }
  state.select_path_with_mode(path, NativeSelectionMode::Toggle);
  status.status_message = format_item_count(state.selected_paths.size(), "status.action.selected");
  status.error_message.reset();
}

void NativeQuillmereApp::show_search_unavailable_label(const IoError& error) {
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(180, 36, 36, 255));
  const std::string text = native_format_text("error.search_unavailable", {{"error", error.display_text()}});
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
}

}  // namespace quillmere::native
