// Drawing the top of the window below the title bar: the address and search
// row (Back, Forward, Up and Refresh, the address bar as breadcrumbs or a
// text field, the search box with its recent searches) and the address
// bar's drop-down list under it. The row keeps no state of its own; the
// keys its text fields use are taken out of the frame's input before the
// window's shortcuts read it.

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "native/accessibility/accessibility_actions.h"
#include "native/address_search/breadcrumb_widgets.h"
#include "native/address_search/search_box_widgets.h"
#include "native/address_search/text_field_accessibility.h"
#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "native/navigation/navigation_rules.h"
#include "native/theme/focus_indicator.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "native/toolbar/toolbar_navigation.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// The toolbar's texture of a navigation command.
NativeToolbarNavigationIconAssetId toolbar_icon_of(const NativeQuillmereCommand& command) {
  switch (command.kind) {
    case NativeCommandKind::Forward: return NativeToolbarNavigationIconAssetId::Forward;
    case NativeCommandKind::Up: return NativeToolbarNavigationIconAssetId::Up;
    case NativeCommandKind::Refresh: return NativeToolbarNavigationIconAssetId::Refresh;
    default: return NativeToolbarNavigationIconAssetId::Back;
  }
}

// At 100 %; the rows grow with the text scale.
constexpr float kRowHeight = 28;
// The address field's label: the editing field's, and the bar's at rest to
// assistive technology, so that both are one object to a screen reader.
constexpr const char* kAddressFieldLabel = "##native-address-input";
// The panel: padding, the title bar's row, a gap, this row, and its line.
constexpr float kTopPanelPadding = 8;
constexpr float kTitleRowHeight = 30;
constexpr float kRowGap = 4;
static_assert(native_top_panel_height == kTopPanelPadding + kTitleRowHeight + kRowGap + kRowHeight + 2 * kRowGap + 2);

// The clipboard as the address field reads it while it draws: one line.
ImGuiIO* g_paste_io = nullptr;
const char* (*g_paste_source)(void*) = nullptr;
void* g_paste_source_data = nullptr;
std::string g_paste_text;

const char* first_line_of_clipboard(void*) {
  const char* text = g_paste_source != nullptr ? g_paste_source(g_paste_source_data) : nullptr;
  g_paste_text = text != nullptr ? native_address_paste_text(text) : std::string();
  return g_paste_text.c_str();
}

class SingleLinePasteScope {
 public:
  SingleLinePasteScope() {
    ImGuiIO& io = ImGui::GetIO();
    g_paste_io = &io;
    g_paste_source = io.GetClipboardTextFn;
    g_paste_source_data = io.ClipboardUserData;
    io.GetClipboardTextFn = first_line_of_clipboard;
  }
  ~SingleLinePasteScope() {
    g_paste_io->GetClipboardTextFn = g_paste_source;
    g_paste_io->ClipboardUserData = g_paste_source_data;
  }
  SingleLinePasteScope(const SingleLinePasteScope&) = delete;
  SingleLinePasteScope& operator=(const SingleLinePasteScope&) = delete;
};

// A press of the key this frame, without Control, Alt or Super.
bool pressed_plain(const shell::InputEventList& events, shell::Key key) {
  return std::ranges::any_of(events, [&](const shell::InputEvent& event) {
    return event.kind == shell::InputEventKind::Key && event.pressed && event.key == key && !event.modifiers.control &&
           !event.modifiers.alt && !event.modifiers.super;
  });
}

ImGuiKey toolkit_key(shell::Key key) {
  switch (key) {
    case shell::Key::Escape: return ImGuiKey_Escape;
    case shell::Key::Enter: return ImGuiKey_Enter;
    case shell::Key::Up: return ImGuiKey_UpArrow;
    default: return ImGuiKey_DownArrow;
  }
}

// Takes the key out of the frame's events and keeps the toolkit's text
// fields from acting on it in this frame.
void take_plain_key(shell::InputEventList& events, shell::Key key) {
  std::erase_if(events, [&](const shell::InputEvent& event) {
    return event.kind == shell::InputEventKind::Key && event.key == key && !event.modifiers.control &&
           !event.modifiers.super;
  });
  ImGuiIO& io = ImGui::GetIO();
  const int index = ImGui::GetKeyIndex(toolkit_key(key));
  if (index >= 0 && index < IM_ARRAYSIZE(io.KeysDownDuration) && io.KeysDownDuration[index] == 0.0f) {
    // Held for a moment already: no press this frame, none again the next.
    io.KeysDownDuration[index] = std::numeric_limits<float>::min();
  }
}

NativeRect rect_of(ImVec2 min, ImVec2 max) { return {min.x, min.y, max.x, max.y}; }

Status write_frame_clipboard(shell::WindowFrame& frame, const std::string& text) {
  if (!frame.set_clipboard_text(text)) return fail(ErrorKind::Other, "failed to write text pasteboard");
  return {};
}

// The folder glyph of a list row, 22 × 22: a tab and a body.
void draw_folder_glyph(ImDrawList& draw, ImVec2 min) {
  const bool dark = native_current_windows11_visuals().dark_mode;
  const ImU32 body = dark ? ImGui::GetColorU32(ImGuiCol_Text) : IM_COL32(76, 178, 235, 255);
  const ImU32 tab = dark ? ImGui::GetColorU32(ImGuiCol_TextDisabled) : IM_COL32(30, 126, 181, 255);
  draw.AddRectFilled(ImVec2(min.x + 3, min.y + 5), ImVec2(min.x + 11, min.y + 9), tab, 2);
  draw.AddRectFilled(ImVec2(min.x + 3, min.y + 8), ImVec2(min.x + 19, min.y + 18), body, 2);
}

// The Quick access pin of a list row, in an 18 × 28 area.
void draw_pin_glyph(ImDrawList& draw, ImVec2 min) {
  const bool dark = native_current_windows11_visuals().dark_mode;
  const ImU32 color = dark ? ImGui::GetColorU32(ImGuiCol_Text) : IM_COL32(79, 79, 79, 255);
  const ImVec2 c(min.x + 9, min.y + 14);
  draw.AddRect(ImVec2(c.x - 3, c.y - 6), ImVec2(c.x + 3, c.y + 1), color, 1, ImDrawFlags_None, 1.2f);
  draw.AddLine(ImVec2(c.x - 5, c.y + 1), ImVec2(c.x + 5, c.y + 1), color, 1.2f);
  draw.AddLine(ImVec2(c.x, c.y + 1), ImVec2(c.x, c.y + 6), color, 1.2f);
}

bool take_resting_address_field_requests(NativeQuillmereApp& app) {
  NativeAccessibilityTree& tree = native_accessibility_tree();
  if (!tree.active()) return false;
  // To assistive technology the bar at rest is the address field too, under
  // the editing field's id: a text set there starts editing with it, and its
  // activate goes where the text says, with no key pressed.
  const ImGuiID id = ImGui::GetID(kAddressFieldLabel);
  std::string text = native_location_text(app.state.current_path);
  native_text_edit_accessibility(tree, id, "address-input", text, true, true);
  // Named at rest as while it is edited.
  native_apply_widget_info(tree, id, native_address_bar_text_edit_widget_info_with_text(text));
  NativeTextEditState caret;
  const bool text_set = native_apply_accessibility_text_value(tree, true, id, text, caret);
  const bool confirmed = native_text_field_confirm_requested(tree, id);
  if (!text_set && !confirmed) return false;
  app.start_address_editing();
  app.address_bar.address_text = std::move(text);
  if (confirmed) app.finish_address_bar_edit(true, true);
  return true;
}

}  // namespace

float native_top_panel_height_for(float scale, int command_row_lines) {
  const float row = native_scaled(kRowHeight, scale);
  const int lines = std::clamp(command_row_lines, 1, 3);
  const float rows = static_cast<float>(lines) * row + static_cast<float>(lines - 1) * native_command_row_gap;
  return kTopPanelPadding + native_scaled(kTitleRowHeight, scale) + kRowGap + rows + 2 * kRowGap + 2;
}

float NativeQuillmereApp::show_top_panel(shell::WindowFrame& frame, std::vector<NativeQuillmereCommand>& raised) {
  // The list's keys first, so that the address field never acts on them;
  // then those of an open menu or of the bar holding the keyboard.
  take_menu_bar_keys_before_drawing(frame.events());
  take_address_bar_list_keys_before_drawing(frame);
  take_command_surface_keys_before_drawing(frame.events());
  const float menu_bar_height = command_surface.menu_bar.keys.shown ? native_scaled(native_menu_bar_row_height) : 0;

  // A window of its own along the top of the viewport, exactly as high as
  // the panel: what lies below starts at a known place.
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The panel's own padding on both sides; the bar starts at the left one.
  const float padding_x = 8;
  const NativeCommandRowLayout row_layout = command_row_layout(viewport->Size.x - 2 * padding_x);
  const float panel_height = native_top_panel_height_for(native_ui_scale(), row_layout.lines()) + menu_bar_height;
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(ImVec2(viewport->Size.x, panel_height));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                      ImGuiWindowFlags_NoScrollWithMouse;
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(padding_x, kTopPanelPadding));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::Begin("##top-panel", nullptr, kFlags | native_background_window_flags(frame));
  ImGui::PopStyleVar(2);
  // The chrome's buttons have no frames: their states are painted.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
  show_tab_bar(frame, raised);
  ImGui::SetCursorPosY(kTopPanelPadding + native_scaled(kTitleRowHeight) + kRowGap);
  if (menu_bar_height > 0) {
    show_menu_bar(frame);
    ImGui::SetCursorPosY(kTopPanelPadding + native_scaled(kTitleRowHeight) + kRowGap + menu_bar_height);
  }
  // The command bar takes the start of this line, the address and search
  // controls the rest, or a line of their own when the rest is too narrow.
  const ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float right_edge = window->WorkRect.Max.x;
  const auto [address_width, search_width] = show_command_bar(frame, right_edge, row_layout, raised);
  (void)search_width;
  ImGui::PopStyleVar();
  // The line under the panel, along its whole width.
  const float bottom = viewport->Pos.y + panel_height - 1;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(viewport->Pos.x, bottom),
                                      ImVec2(viewport->Pos.x + viewport->Size.x, bottom),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::End();

  // The drop-down list lies over what is below, under the address bar.
  if (address_bar.address_list_open) {
    show_address_bar_list_panel(ImVec2(address_bar.address_bar_left, viewport->Pos.y + panel_height), address_width);
  }
  // What a click changed here shows in the next frame, and a field that is
  // to take the keyboard must be drawn before the next key comes.
  const bool released =
      ImGui::IsMouseReleased(ImGuiMouseButton_Left) || ImGui::IsMouseReleased(ImGuiMouseButton_Middle);
  if (released || address_bar.address_focus_requested || search_box.search_focus_requested) frame.request_repaint();
  return panel_height;
}

void NativeQuillmereApp::take_address_bar_list_keys_before_drawing(shell::WindowFrame& frame) {
  if (!address_bar.address_list_open) return;
  const bool down = pressed_plain(frame.events(), shell::Key::Down);
  const bool up = pressed_plain(frame.events(), shell::Key::Up);
  const bool enter = pressed_plain(frame.events(), shell::Key::Enter);
  if (!take_address_bar_list_keys(frame.events())) return;
  // The toolkit's field must not see them either (Enter would end editing).
  if (down) take_plain_key(frame.events(), shell::Key::Down);
  if (up) take_plain_key(frame.events(), shell::Key::Up);
  if (enter) take_plain_key(frame.events(), shell::Key::Enter);
  frame.request_repaint();
}

std::pair<float, float> NativeQuillmereApp::show_command_bar_address_search_controls(
    shell::WindowFrame& frame, float row_width, float right_edge, bool search_wrapped,
    std::vector<NativeQuillmereCommand>& raised) {
  const NativeAddressSearchWidths widths = search_wrapped
                                               ? native_address_search_wrapped_widths(row_width, native_ui_scale())
                                               : native_address_search_widths(row_width, native_ui_scale());
  const float search_width = widths.search;
  const float row_height = native_scaled(kRowHeight);

  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(native_scaled(4), 2));
  const float row_top = ImGui::GetCursorPosY();
  auto centre = [&](float height) { ImGui::SetCursorPosY(row_top + (row_height - height) / 2); };

  // Back, Forward, Up and Refresh, frameless; the hover style is painted.
  const bool up_enabled = location_kind == NativeLocationKind::Folder && native_up_target(state.current_path);
  const auto items = native_toolbar_navigation_items(!history.back.empty(), !history.forward.empty(), up_enabled);
  ImGui::BeginGroup();
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0, 0, 0, 0));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const NativeToolbarNavigationItem& item = items[i];
    if (i > 0) ImGui::SameLine();
    centre(native_scaled(26));
    const NativeToolbarButtonResponse response = native_add_toolbar_navigation_icon_button(
        item, icon_textures.texture_for_asset(toolbar_icon_of(item.command)), native_scaled(30), native_scaled(26));
    const std::string name(native_command_kind_name(item.command.kind));
    native_button_accessibility(ImGui::GetItemID(), item.label, item.enabled, std::nullopt, "toolbar-" + name);
    std::optional<NativeToolbarButtonHoverStyle> hover;
    if (item.enabled && response.pressed) {
      hover = NativeToolbarButtonHoverStyle{native_color_from_u32(ImGui::GetColorU32(ImGuiCol_ButtonActive)), 1,
                                            native_color_from_u32(ImGui::GetColorU32(ImGuiCol_Text)), -1, 4};
    } else if (item.enabled && response.hovered) {
      hover = NativeToolbarButtonHoverStyle{std::nullopt, 1, NativeColor{48, 48, 48, 128}, -1, 4};
    }
    paint_native_toolbar_button_hover(*ImGui::GetWindowDrawList(), response, hover);
    if (response.clicked && item.enabled) raised.push_back(item.command);
  }
  ImGui::PopStyleColor(3);
  ImGui::EndGroup();

  ImGui::SameLine();
  centre(row_height);
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  centre(row_height);
  address_bar.address_bar_left = ImGui::GetCursorScreenPos().x;
  // On a line of its own the address bar ends at the window's edge however
  // little room the navigation buttons leave it.
  const float address_width =
      search_wrapped ? std::clamp(right_edge - address_bar.address_bar_left, 1.0f, widths.address) : widths.address;
  if (address_bar.address_editing) {
    show_editable_address_bar(address_width);
  } else {
    show_breadcrumb_address_bar(frame, address_width);
  }

  const float box_width = widths.search_box;
  float bottom = row_top + row_height;
  if (search_wrapped) {
    // The search box under the address bar, across the row.
    const float line_top = row_top + row_height + native_command_row_gap;
    ImGui::SetCursorPosY(line_top);
    ImGui::SetCursorScreenPos(ImVec2(right_edge - row_width, ImGui::GetCursorScreenPos().y));
    show_search_box_with_history(frame.events(), box_width);
    bottom = line_top + row_height;
  } else {
    ImGui::SameLine();
    const float x = right_edge - box_width - native_scaled(8);
    const float here = ImGui::GetCursorScreenPos().x;
    if (x > here)
      ImGui::SetCursorScreenPos(ImVec2(here + std::round((x - here) * 32) / 32, ImGui::GetCursorScreenPos().y));
    centre(row_height);
    show_search_box_with_history(frame.events(), box_width);
  }
  ImGui::SetCursorPosY(bottom + 2);
  ImGui::PopStyleVar();
  ImGui::Dummy(ImVec2(0, 0));
  return {address_width, search_width};
}

void NativeQuillmereApp::show_breadcrumb_address_bar(shell::WindowFrame& frame, float width) {
  const std::vector<BreadcrumbSegment> segments = current_breadcrumb_segments();
  const float scale = native_ui_scale();
  const float row_height = native_scaled(kRowHeight);
  const float available = address_bar.address_overflow_expanded
                              ? std::numeric_limits<float>::infinity()
                              : std::max(width - native_scaled(native_breadcrumb_unexpanded_margin), 0.0f);
  // Segments as wide as their labels are drawn: estimates from character
  // counts run short for wide characters and at larger text.
  const NativeBreadcrumbSizes sizes = native_breadcrumb_drawn_sizes(
      [](std::string_view label) { return ImGui::CalcTextSize(label.data(), label.data() + label.size()).x; }, scale);
  const std::vector<NativeBreadcrumbAddressItem> items = native_breadcrumb_address_items(segments, available, sizes);

  const ImVec2 start = ImGui::GetCursorScreenPos();
  // The empty part of the bar, behind the items: a click there edits the address.
  ImGui::SetItemAllowOverlap();
  const bool edit_clicked = ImGui::InvisibleButton("##address-bar", ImVec2(std::max(width, 1.0f), row_height));
  const bool bar_hovered = ImGui::IsItemHovered();
  ImGui::SetItemAllowOverlap();
  ImGui::SetCursorScreenPos(start);
  if (take_resting_address_field_requests(*this)) {
    ImGui::Dummy(ImVec2(std::max(width, 1.0f), row_height));
    return;
  }

  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::PushID("breadcrumbs");
  std::optional<BreadcrumbSegment> clicked;
  bool expand = false;
  bool item_hovered = false;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const float segment_top = start.y + (row_height - native_scaled(native_breadcrumb_segment_height)) / 2;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const NativeBreadcrumbAddressItem& item = items[i];
    ImGui::PushID(static_cast<int>(i));
    if (i > 0) {
      ImGui::SameLine();
      ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, start.y));
      native_add_breadcrumb_separator_icon(icon_textures.texture_for_asset(NativeBreadcrumbIconAssetId::Separator));
      ImGui::SameLine();
    }
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, segment_top));
    if (item.kind == NativeBreadcrumbAddressItem::Kind::Ellipsis) {
      const std::string label = native_breadcrumb_overflow_accessibility_label(item.hidden_count);
      const NativeWidgetResponse response = native_add_breadcrumb_ellipsis_icon_button(
          label, icon_textures.texture_for_asset(NativeBreadcrumbIconAssetId::Ellipsis));
      native_button_accessibility(response.id, label, true);
      item_hovered |= response.hovered;
      expand |= response.clicked;
    } else {
      float segment_width = sizes.segment_width(item.segment.label);
      // The last segment keeps to the bar: when it alone is too wide, its
      // label is shortened.
      if (i + 1 == items.size() && !address_bar.address_overflow_expanded) {
        const float room = start.x + width - ImGui::GetCursorScreenPos().x;
        segment_width = std::max(std::min(segment_width, room), native_scaled(28));
      }
      const bool pressed_now =
          ImGui::InvisibleButton("segment", ImVec2(segment_width, native_scaled(native_breadcrumb_segment_height)));
      const NativeWidgetResponse response = native_last_item_response(pressed_now);
      if (response.hovered) ImGui::SetTooltip("%s", native_location_text(item.segment.path).c_str());
      native_paint_breadcrumb_segment_button(draw, response.min, response.max, item.segment.label, response.hovered,
                                             response.pressed,
                                             native_breadcrumb_segment_style(response.hovered, response.pressed));
      native_button_accessibility(response.id, item.segment.label, true);
      item_hovered |= response.hovered;
      if (response.clicked) clicked = item.segment;
    }
    ImGui::PopID();
  }
  ImGui::PopID();
  ImGui::PopStyleVar();
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(std::max(width, 1.0f), row_height));
  if (bar_hovered && !item_hovered) ImGui::SetTooltip("%s", native_text("breadcrumb.edit_address").c_str());

  if (clicked) {
    click_breadcrumb_segment(
        *clicked, [&](const std::string& text) { return write_frame_clipboard(frame, text); },
        std::chrono::steady_clock::now());
  } else if (expand) {
    expand_address_breadcrumb_path();
  } else if (edit_clicked && !item_hovered) {
    start_address_editing();
  }
}

void NativeQuillmereApp::show_editable_address_bar(float width) {
  const ImGuiID id = ImGui::GetID(kAddressFieldLabel);
  native_sync_live_text_field_text(id, address_bar.address_text);
  if (native_apply_accessibility_text_value(true, id, address_bar.address_text))
    address_bar.address_focus_requested = true;
  const bool focus_pending = address_bar.address_focus_requested;
  if (focus_pending) {
    native_focus_text_field_now(id);
    address_bar.address_focus_requested = false;
  }
  // Enter is only noted: the field itself ends editing with it.
  const bool enter_pressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
                             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);

  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(4, std::max((native_scaled(kRowHeight) - ImGui::GetFontSize()) / 2, 2.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1);
  ImGui::SetNextItemWidth(width);
  {
    SingleLinePasteScope single_line;
    ImGui::InputText(kAddressFieldLabel, &address_bar.address_text);
  }
  ImGui::PopStyleVar(2);
  const bool lost_focus = ImGui::IsItemDeactivated();
  const bool focused = ImGui::IsItemActive();
  const NativeRect rect = rect_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  NativeAccessibilityTree& tree = native_accessibility_tree();
  native_text_edit_accessibility(tree, id, "address-input", address_bar.address_text, true, true);
  const bool confirmed_by_bus = native_text_field_confirm_requested(tree, id);
  native_apply_widget_info(tree, id, native_address_bar_text_edit_widget_info_with_text(address_bar.address_text));
  paint_native_focus_indicator(*ImGui::GetWindowDrawList(), rect, focused || focus_pending);
  if (tree.active()) tree.node(id).focused = focused || focus_pending;
  // Escape ends editing through the window's CancelLatestPending, read
  // after this row, which says so in the status line.
  const bool escape_pressed = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
  if (confirmed_by_bus) {
    finish_address_bar_edit(true, true);
    return;
  }
  finish_address_bar_edit(lost_focus && !escape_pressed, enter_pressed);
}

void NativeQuillmereApp::show_address_bar_list_panel(ImVec2 origin, float list_width) {
  const std::vector<NativeAddressBarListItem> items = address_bar.address_list_items;
  if (items.empty()) return;
  const ImGuiStyle& style = ImGui::GetStyle();
  const float name_width = std::max(list_width - 22 - 96 - 18 - 28, 140.0f);
  const float content_width = std::max(list_width, 22 + 96 + name_width + 18 + 3 * style.ItemSpacing.x);
  const float height = static_cast<float>(items.size()) * (28 + style.ItemSpacing.y) + style.WindowPadding.y * 2;
  // Over the content below and never taking the keyboard from the field.
  ImGui::SetNextWindowPos(origin);
  ImGui::SetNextWindowSize(ImVec2(content_width + style.WindowPadding.x * 2, height));
  constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1);
  ImGui::Begin("##address-bar-list", nullptr, kFlags);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  std::optional<std::size_t> opened;
  const std::size_t selected = std::min(address_bar.address_list_selection, items.size() - 1);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const NativeAddressBarListItem& item = items[i];
    ImGui::PushID(static_cast<int>(i));
    const float top = ImGui::GetCursorPosY();
    bool clicked = ImGui::InvisibleButton("folder", ImVec2(22, 28));
    if (ImGui::IsItemVisible()) {
      draw_folder_glyph(draw, ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y + 3));
    }
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", native_text("common.folder").c_str());
    ImGui::SameLine();
    ImGui::SetCursorPosY(top);
    clicked |= ImGui::InvisibleButton("section", ImVec2(96, 28));
    const ImVec2 section_min = ImGui::GetItemRectMin();
    const std::string section = native_address_bar_list_section_label(item.section);
    shell::draw_text(draw, ImVec2(section_min.x, section_min.y + (28 - ImGui::GetFontSize()) / 2),
                     IM_COL32(86, 86, 86, 255), section.c_str());
    ImGui::SameLine();
    ImGui::SetCursorPosY(top);
    ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0, 0.5f));
    const bool name_clicked =
        ImGui::Selectable(item.label.c_str(), i == selected, ImGuiSelectableFlags_None, ImVec2(name_width, 28));
    ImGui::PopStyleVar();
    clicked |= name_clicked;
    const ImGuiID name_id = ImGui::GetItemID();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", native_location_text(item.path).c_str());
    native_button_accessibility(name_id, native_address_bar_list_row_accessibility_label(item), true, i == selected);
    ImGui::SameLine();
    ImGui::SetCursorPosY(top);
    clicked |= ImGui::InvisibleButton("pin", ImVec2(18, 28));
    if (item.section == NativeAddressBarListSection::QuickAccess && ImGui::IsItemVisible()) {
      draw_pin_glyph(draw, ImGui::GetItemRectMin());
    }
    if (clicked) opened = i;
    ImGui::PopID();
  }
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  if (opened) {
    address_bar.address_list_selection = *opened;
    if (Status moved = open_address_bar_list_item(items[*opened]); !moved) {
      status.error_message = moved.error().display_text();
    }
  }
}

void NativeQuillmereApp::show_search_box_with_history(shell::InputEventList& events, float width) {
  const ImGuiID field = ImGui::GetID(native_search_box_field_label);
  const bool had_focus = native_search_box_text_edit_has_or_had_focus(field);

  // Escape and the list's keys, before the field can act on them.
  std::string text = search_box.search_text;
  const NativeSearchBoxKeys keys{pressed_plain(events, shell::Key::Escape), pressed_plain(events, shell::Key::Down),
                                 pressed_plain(events, shell::Key::Up), pressed_plain(events, shell::Key::Enter)};
  const NativeSearchBoxKeyOutcome taken = native_search_box_take_keys(search_box, text, had_focus, keys);
  if (taken.taken.escape) take_plain_key(events, shell::Key::Escape);
  if (taken.taken.down) take_plain_key(events, shell::Key::Down);
  if (taken.taken.up) take_plain_key(events, shell::Key::Up);
  if (taken.taken.enter) take_plain_key(events, shell::Key::Enter);

  const std::string placeholder = native_search_box_accessibility_label(location_kind);
  const bool focus_requested = std::exchange(search_box.search_focus_requested, false);
  const NativeSearchBoxResponse box = show_native_centered_search_box(
      text, placeholder, icon_textures.texture_for_asset(NativeSearchBoxIconAssetId::Search),
      icon_textures.texture_for_asset(NativeSearchBoxIconAssetId::Clear), width, native_scaled(kRowHeight),
      focus_requested);

  const bool has_or_had_focus = native_search_box_text_edit_has_or_had_focus(field);
  search_box.search_field_focus = has_or_had_focus;
  bool enter = false;
  if (has_or_had_focus && pressed_plain(events, shell::Key::Enter)) {
    enter = true;
    take_plain_key(events, shell::Key::Enter);
  }
  native_apply_widget_info(native_accessibility_tree(), field,
                           native_search_box_widget_info_with_text(location_kind, placeholder, text));
  // The field being edited has the focus, as the address field has.
  if (NativeAccessibilityTree& tree = native_accessibility_tree(); tree.active()) {
    tree.node(field).focused = ImGui::GetActiveID() == field;
  }

  NativeSearchBoxFrame frame;
  frame.text = std::move(text);
  frame.changed = box.changed || taken.cleared;
  frame.cleared = taken.cleared;
  frame.released_inside = box.released_inside;
  frame.enter_pressed = enter;
  frame.has_or_had_focus = has_or_had_focus;
  frame.keyboard_choice = taken.keyboard_choice;
  apply_search_box_frame(frame);

  std::optional<NativeSearchHistoryListOutput> list;
  if (search_box.history_list_shown()) {
    list = show_native_search_history_list(box.min, box.max, search_box.search_history,
                                           search_box.search_history_selection,
                                           icon_textures.texture_for_asset(NativeSearchBoxIconAssetId::Clear));
  }
  apply_search_history_list_frame(frame, list);
}

}  // namespace quillmere::native
