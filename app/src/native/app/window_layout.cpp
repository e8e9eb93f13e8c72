// The window: the top panel, the keys of the frame, then, in a fixed
// order, files dropped from outside, the navigation pane, the right-hand
// pane, the file workspace, the window drop, the status bar, the splitters
// and the toasts. The side panes' widths follow the window's width (a
// quarter of it within each pane's limits) until the user drags a splitter;
// the dragged width is kept, also between runs, clamped to what the window
// allows in each frame.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "native/accessibility/accessibility_tree.h"
#include "native/app/native_quillmere_app.h"
#include "native/app/startup.h"
#include "native/layout/focus_regions.h"
#include "native/layout/side_pane_layout.h"
#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

namespace {

// ImGui's own grab distance of window edges (WINDOWS_HOVER_PADDING).
constexpr float kResizeGrabRadius = 4;

constexpr ImGuiWindowFlags kPaneFlags =
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

ImVec2 vec(float x, float y) { return ImVec2(x, y); }

// A child area on `rect` with the given inner margins and fill, over the
// window's background.
bool begin_pane(const char* id, const NativeRect& rect, ImVec2 padding, ImU32 fill) {
  ImGui::SetCursorScreenPos(vec(rect.min_x, rect.min_y));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, fill);
  const ImGuiWindowFlags fill_flags = native_child_fill_flags(fill, ImGui::GetColorU32(ImGuiCol_WindowBg));
  const bool open = ImGui::BeginChild(id, vec(std::max(rect.width(), 1.0f), std::max(rect.height(), 1.0f)), false,
                                      kPaneFlags | ImGuiWindowFlags_AlwaysUseWindowPadding | fill_flags);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  return open;
}

// A region of the window for assistive technology.
void describe_region(ImGuiID id, std::string label, std::string identifier) {
  NativeAccessibilityTree& tree = native_accessibility_tree();
  if (!tree.active()) return;
  NativeAccessibilityNode& node = tree.node(id);
  node.role = NativeAccessibilityRole::Group;
  node.label = std::move(label);
  node.identifier = std::move(identifier);
}

struct SplitterPaint {
  NativeRect rect;
  NativeResizablePaneDrag drag;
};

}  // namespace

void NativeQuillmereApp::draw(shell::WindowFrame& frame) {
  const std::optional<NativePerfFrameTimer> timer = NativePerfFrameTimer::start_if_enabled(state.entries.size());
  native_accessibility_tree().begin_frame();
  icon_textures.begin_frame();
  thumbnails.begin_frame();

  // The views raise commands while they draw; they run once the window is
  // drawn, as the list they came from may change under them.
  std::vector<NativeQuillmereCommand> raised;
  // A modal dialog takes the frame's keys before anything else sees them.
  take_modal_dialog_input_before_drawing(frame.events());
  // The top panel first: its text fields and lists take the keys they use
  // before the window's shortcuts read the rest.
  const float top = show_top_panel(frame, raised);
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x, viewport->Pos.y + top));
  ImGui::SetNextWindowSize(ImVec2(viewport->Size.x, std::max(viewport->Size.y - top, 0.0f)));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                      ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("##quillmere-window", nullptr, kFlags | native_background_window_flags(frame));
  ImGui::PopStyleVar();
  run_frame_keyboard(frame);
  show_contents(frame, raised);
  // A drag that has left the window goes on to other programs.
  const ImVec2 window_max(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y);
  hand_drag_leaving_window_to_other_apps(frame, viewport->Pos, window_max);
  ImGui::End();
  show_dialogs(frame);

  for (const NativeQuillmereCommand& command : raised) handle_ui_command(command);
  if (!raised.empty()) frame.request_repaint();
  if (extract_archive_asked_by_preview()) frame.request_repaint();
  // A picture that arrived, or a retry that falls due, draws the window again.
  thumbnails.repaints.hand_to(frame);
  // A row icon still being decoded is drawn once it is ready; those decoded
  // are uploaded, not kept as pictures, whether or not a row still asks.
  icon_textures.upload_decoded_row_icons();
  if (icon_textures.awaits_row_icons()) frame.request_repaint_after(std::chrono::milliseconds(16));
  // A pop-up that has just opened is measured in its first frames and drawn
  // after them: without input in between, those frames must be asked for.
  const int open_popups = GImGui->OpenPopupStack.Size;
  if (open_popups != command_surface.open_popup_count) command_surface.popup_settling_frames = 3;
  command_surface.open_popup_count = open_popups;
  // A menu asked for from the keyboard waits a few frames for its item.
  if (std::optional<NativeKeyboardContextMenuRequest>& request = command_surface.keyboard_menu.request) {
    if (--request->frames_left <= 0) {
      request.reset();
    } else {
      frame.request_repaint();
    }
  }
  if (command_surface.popup_settling_frames > 0) {
    --command_surface.popup_settling_frames;
    frame.request_repaint();
  }
  // The window's facts are gathered only while assistive technology is on.
  NativeAccessibilityTree& accessibility = native_accessibility_tree();
  if (native_accessibility_bridge_after_frame(
          accessibility_bridge, accessibility,
          accessibility.active() ? accessible_window_facts() : NativeAccessibleWindowFacts{})) {
    frame.request_repaint();
  }
  if (timer) timer->finish();
}

NativeAccessibleWindowFacts NativeQuillmereApp::accessible_window_facts() const {
  static constexpr const char* kLocales[] = {"en", "ko", "ja", "zh_CN"};
  const ImVec2 size = ImGui::GetMainViewport()->Size;
  return {.application_name = kNativeApplicationName,
          .locale = kLocales[static_cast<std::size_t>(native_system_language())],
          .title = window.window_title_sent.value_or(kNativeApplicationName),
          .focused = accessibility_bridge.window_focused,
          .x = window.position ? window.position->first : 0,
          .y = window.position ? window.position->second : 0,
          .width = static_cast<int>(size.x),
          .height = static_cast<int>(size.y)};
}

void NativeQuillmereApp::run_frame_keyboard(shell::WindowFrame& frame) {
  const ImGuiIO& io = ImGui::GetIO();
  // The top panel is drawn: its search box says whether it has or had the
  // keyboard in this frame.
  const bool search_box_focus = search_box.search_field_focus;
  const NativeKeyboardInputContext context{
      .search_box_focus = search_box_focus,
      .text_edit_focus = io.WantTextInput || search_box_focus || address_bar.address_editing,
      .query_focus = search_box_focus && !search_box.search_text.empty(),
      .modifiers = {.control = io.KeyCtrl, .shift = io.KeyShift, .alt = io.KeyAlt, .super = io.KeySuper}};
  std::vector<std::string> file_list_typeahead;
  std::optional<std::string> navigation_tree_typeahead;
  if (std::optional<NativeQuillmereCommand> command = handle_keyboard_shortcuts_with_context(
          frame.events(), context, file_list_typeahead, navigation_tree_typeahead)) {
    // An arrow moves the file list's selection, not the toolkit's focus.
    switch (command->kind) {
      case NativeCommandKind::SelectNextItem:
      case NativeCommandKind::SelectPreviousItem:
      case NativeCommandKind::SelectNextGridRowItem:
      case NativeCommandKind::SelectPreviousGridRowItem:
        ImGui::ClearActiveID();
        ImGui::SetWindowFocus(nullptr);
        break;
      default: break;
    }
    handle_ui_command(*command);
    frame.request_repaint();
    return;
  }
  // Each key in the order typed, none dropped.
  for (const std::string& text : file_list_typeahead) {
    auto landed = select_displayed_entry_by_typeahead_text(text, now());
    frame.request_repaint();
    if (!landed) {
      status.error_message = landed.error().display_text();
      return;
    }
  }
  if (navigation_tree_typeahead) {
    auto landed = focus_navigation_tree_by_typeahead_text(*navigation_tree_typeahead, now());
    if (!landed) status.error_message = landed.error().display_text();
    frame.request_repaint();
  }
}

void NativeQuillmereApp::show_contents(shell::WindowFrame& frame, std::vector<NativeQuillmereCommand>& raised) {
  // Files dropped from outside wait here until a folder under the pointer or
  // the window itself takes them.
  take_frame_dropped_files(frame.events());
  // The folder details loader keeps only a folder that the side pane asks
  // for in this frame.
  folder_details.begin_frame();

  // The panes asked for. The expanded text preview hides both side panes
  // while the right pane shows the preview; otherwise it closes.
  NativeRequestedPanes requested{navigation_pane.navigation_pane_visible, right_pane.right_pane_visible};
  if (layout.expanded_text_preview) {
    if (right_pane.preview_pane_shown()) {
      requested = {};
    } else {
      layout.expanded_text_preview = false;
    }
  }

  const ImVec2 available = ImGui::GetContentRegionAvail();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const float content_width = native_layout_content_width(
      available.x, viewport->WorkSize.x > 0 ? std::optional<float>(viewport->WorkSize.x) : std::nullopt,
      std::optional<float>(frame.inner_width()));
  // The side panes are as much wider as their text: the navigation pane's
  // section headers keep their titles beside their three buttons, the
  // details' values keep their words whole beside their labels.
  const auto scaled_extent = [](const NativePaneExtent& extent) {
    return NativePaneExtent{native_scaled(extent.start), native_scaled(extent.minimum), native_scaled(extent.maximum)};
  };
  const NativeSidePaneLayout pane_layout{scaled_extent(navigation_pane.navigation_pane_width),
                                         scaled_extent(right_pane.right_pane_width)};
  const std::vector<NativeResizablePaneSpec> specs =
      native_responsive_visible_resizable_pane_specs(pane_layout, requested, content_width);
  const NativeResizablePaneSpec* navigation_spec = native_find_pane_spec(specs, kNavigationPaneSplitId);
  const NativeResizablePaneSpec* right_spec = native_find_pane_spec(specs, kDetailsPreviewSplitId);

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const NativeRect area{origin.x, origin.y, origin.x + available.x, origin.y + available.y};
  // A window shrunk to nothing draws nothing below its top; a drop waits.
  if (area.width() <= 0 || area.height() <= 0) {
    folder_details.end_frame();
    return;
  }

  const float thickness = native_splitter_thickness(kResizeGrabRadius);
  // The status bar is as much taller as its text.
  const NativePaneExtent status_metrics{native_scaled(layout.layout_metrics.start),
                                        native_scaled(layout.layout_metrics.minimum),
                                        native_scaled(layout.layout_metrics.maximum)};
  const std::optional<NativePaneExtent> status_extent =
      folder_options.folder_options_view.show_status_bar ? std::optional(status_metrics) : std::nullopt;
  // While a toast is up, the panes end a band higher and the toast lies in
  // that band, above the status bar: it covers no row.
  const NativeInstant instant = now();
  const float toast_band_height = toasts_shown(instant) ? std::min(status_metrics.start, area.height() / 4) : 0.0f;
  const float panes_bottom =
      native_main_layout_geometry(area, std::nullopt, std::nullopt, status_extent).panes_bottom - toast_band_height;

  std::vector<SplitterPaint> splitters;
  std::optional<float> navigation_size;
  std::optional<float> right_size;
  if (navigation_spec) {
    const float size = native_resizable_pane_state_size(layout.navigation_pane_size, *navigation_spec);
    const NativeRect rect = native_side_pane_splitter_rect(area, panes_bottom, size, thickness, true);
    NativeResizablePaneDrag drag =
        apply_native_resizable_pane_drag(navigation_spec->id, vec(rect.min_x, rect.min_y), vec(rect.max_x, rect.max_y),
                                         false, size, navigation_spec->min_size, navigation_spec->max_size, +1);
    if (drag.changed) layout.navigation_pane_size = drag.size;
    navigation_size = drag.size;
    splitters.push_back({native_side_pane_splitter_rect(area, panes_bottom, drag.size, thickness, true), drag});
  }
  if (right_spec) {
    const float size = native_resizable_pane_state_size(layout.right_pane_size, *right_spec);
    const NativeRect rect = native_side_pane_splitter_rect(area, panes_bottom, size, thickness, false);
    NativeResizablePaneDrag drag =
        apply_native_resizable_pane_drag(right_spec->id, vec(rect.min_x, rect.min_y), vec(rect.max_x, rect.max_y),
                                         false, size, right_spec->min_size, right_spec->max_size, -1);
    if (drag.changed) layout.right_pane_size = drag.size;
    right_size = drag.size;
    splitters.push_back({native_side_pane_splitter_rect(area, panes_bottom, drag.size, thickness, false), drag});
  }
  NativeMainLayoutGeometry geometry = native_main_layout_geometry(area, navigation_size, right_size, status_extent);
  const NativeRect toast_band{area.min_x, geometry.panes_bottom - toast_band_height, area.max_x, geometry.panes_bottom};
  geometry.panes_bottom -= toast_band_height;
  for (std::optional<NativeRect>* pane : {&geometry.navigation, &geometry.right}) {
    if (*pane) (*pane)->max_y = geometry.panes_bottom;
  }
  geometry.workspace.max_y = geometry.panes_bottom;

  const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
  const ImU32 panel_fill = native_imgui_color_u32(visuals.panel_fill);
  const ImU32 workspace_fill = ImGui::GetColorU32(ImGuiCol_WindowBg);
  // The panes leave half a splitter free on each side of it: the strip
  // between them is the window's, where the splitter's line is painted.
  const float half = thickness / 2;

  if (geometry.navigation) {
    NativeRect rect = *geometry.navigation;
    rect.max_x = std::max(rect.max_x - half, rect.min_x + 1);
    if (begin_pane("native_navigation_manual_pane", rect, vec(8, 2), panel_fill)) {
      describe_region(ImGui::GetCurrentWindow()->ID, native_text("focus.navigation_pane"), "navigation-pane");
      // The pane is one tree: its sections and the folder tree's rows.
      if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
        tree.node(ImGui::GetCurrentWindow()->ID).role = NativeAccessibilityRole::Tree;
      }
      show_navigation_pane_body(navigation_spec->min_size, navigation_size.value_or(0), thickness);
    }
    ImGui::EndChild();
  }
  if (geometry.right) {
    NativeRect rect = *geometry.right;
    rect.min_x = std::min(rect.min_x + half, rect.max_x - 1);
    if (begin_pane("native_details_manual_pane", rect, vec(8, 2), panel_fill)) {
      describe_region(ImGui::GetCurrentWindow()->ID,
                      native_focus_region_accessibility_label(NativeFocusRegion::PreviewOrDetailsPane,
                                                              right_pane.right_pane_shows_details),
                      "details-preview-pane");
      show_side_pane_body(right_spec->min_size, right_size.value_or(0));
    }
    ImGui::EndChild();
  }
  folder_details.end_frame();
  {
    NativeRect rect = geometry.workspace;
    if (geometry.navigation) rect.min_x = std::min(rect.min_x + half, rect.max_x - 1);
    if (geometry.right) rect.max_x = std::max(rect.max_x - half, rect.min_x + 1);
    if (begin_pane("native_file_workspace_manual_pane", rect, vec(8, 0), workspace_fill)) {
      describe_region(ImGui::GetCurrentWindow()->ID, native_text("focus.items_view"), "file-workspace");
      if (!layout.expanded_text_preview && location_kind == NativeLocationKind::Folder) {
        describe_items_view_list(ImGui::GetCurrentWindow()->ID, raised);
      }
      if (layout.expanded_text_preview) {
        show_expanded_text_preview_workspace(raised);
      } else {
        show_file_workspace(raised);
      }
    }
    ImGui::EndChild();
  }

  // What no folder under the pointer took goes into the shown folder.
  finish_frame_external_drop();

  if (geometry.status_bar) {
    if (begin_pane("native_status_manual_pane", *geometry.status_bar, vec(8, 2), panel_fill)) {
      show_status_bar(raised);
    }
    ImGui::EndChild();
  }

  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const SplitterPaint& splitter : splitters) {
    const NativeRect& rect = splitter.rect;
    if (splitter.drag.fill_color.a != 0) {
      draw->AddRectFilled(vec(rect.min_x, rect.min_y), vec(rect.max_x, rect.max_y),
                          native_imgui_color_u32(splitter.drag.fill_color));
    }
    const float centre = (rect.min_x + rect.max_x) / 2;
    draw->AddLine(vec(centre, area.min_y), vec(centre, geometry.panes_bottom),
                  native_imgui_color_u32(splitter.drag.stroke_color), splitter.drag.stroke_width);
  }

  paint_window_drag_label(vec(area.min_x, area.min_y), vec(area.max_x, area.max_y));
  if (toast_band_height > 0) {
    ImGui::GetWindowDrawList()->AddRectFilled(vec(toast_band.min_x, toast_band.min_y),
                                              vec(toast_band.max_x, toast_band.max_y), workspace_fill);
    show_toasts(frame, toast_band, area.min_x, area.max_x);
  }
  ImGui::SetCursorScreenPos(vec(area.min_x, area.max_y));
  ImGui::Dummy(vec(0, 0));
}

void NativeQuillmereApp::set_focus_region(NativeFocusRegion region) {
  keyboard_focus.focus_region = region;
  if (region == NativeFocusRegion::AddressBar) {
    // The address bar takes the keyboard as its text field, the path in it.
    keyboard_focus.focus_request.reset();
    start_address_editing();
  } else {
    leave_address_editing();
    // A text field that has the keyboard (the search box) gives it up.
    if (ImGui::GetCurrentContext() != nullptr && ImGui::GetActiveID() != 0 &&
        ImGui::GetInputTextState(ImGui::GetActiveID()) != nullptr) {
      ImGui::ClearActiveID();
    }
    search_box.search_field_focus = false;
    keyboard_focus.focus_request = region;
  }
  status.status_message = native_format_text(
      "status.focused",
      {{"name", native_focus_region_accessibility_label(region, right_pane.right_pane_shows_details)}});
  status.error_message.reset();
}

void NativeQuillmereApp::leave_address_editing() {
  // Leaving the address bar while it is edited gives up the edit.
  if (!address_bar.address_editing) return;
  sync_address_bar_to_current_path();
  address_bar.address_list_selection = 0;
  address_bar.clear_flags();
}

void NativeQuillmereApp::move_tab_stop(bool forward) {
  const NativeTabStop from =
      search_box.search_field_focus ? NativeTabStop::SearchBox : native_tab_stop_of(keyboard_focus.focus_region);
  const NativeTabStop to =
      native_next_tab_stop(from, forward, navigation_pane.navigation_pane_visible, right_pane.right_pane_visible);
  if (to != NativeTabStop::SearchBox) {
    if (to == NativeTabStop::CommandBar) command_surface.bar_keyboard.start_at_end = !forward;
    set_focus_region(native_focus_region_of(to));
    return;
  }
  // The search box lies in the address bar's row: F6 from it goes on to
  // the navigation pane.
  leave_address_editing();
  keyboard_focus.focus_region = NativeFocusRegion::AddressBar;
  keyboard_focus.focus_request.reset();
  focus_search_box();
}

void NativeQuillmereApp::move_focus_region(bool forward) {
  set_focus_region(native_next_focus_region(keyboard_focus.focus_region, forward,
                                            navigation_pane.navigation_pane_visible, right_pane.right_pane_visible));
}

}  // namespace quillmere::native
