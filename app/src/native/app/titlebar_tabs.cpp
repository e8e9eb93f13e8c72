// Drawing the title bar: the room the window's own buttons need, one button
// per tab with its close button, Undo and Redo, the new-tab button, the
// new-window menu, and at the right the update badge, the theme toggle and
// the two pane toggles, with the empty caption area between them. The window
// keeps the window manager's decorations: the caption area only zooms the
// window on a double-click; moving it is the decorations' part.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "native/app/native_quillmere_app.h"
#include "native/dialogs/dialog_frame.h"
#include "native/file_operations/undo_job.h"
#include "native/localization/localization.h"
#include "native/theme/text_size_scope.h"
#include "native/theme/ui_scale.h"
#include "native/toolbar/tab_bar_icons.h"
#include "native/toolbar/titlebar_controls.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace {

// Sizes in points at 100 %; the row grows with the text scale.
constexpr float kRowHeight = 30;
constexpr float kTabMinWidth = 160;
constexpr float kTabMaxWidth = 240;
// Tabs that share a narrow row keep at least this much of their title.
constexpr float kTabLeastWidth = 48;
constexpr float kTabTextPadding = 12;

// The text cut to fit the width, with an ellipsis where it was cut.
std::string fitted_title(const std::string& title, float width) {
  if (ImGui::CalcTextSize(title.c_str()).x <= width) return title;
  const std::string ellipsis = "\u2026";
  const float room = width - ImGui::CalcTextSize(ellipsis.c_str()).x;
  // Cut where the room runs out, between two clusters of shaped text (a flag,
  // a letter and its accent stay whole).
  const char* cut = title.c_str();
  ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), std::max(room, 0.0f), 0.0f, title.c_str(),
                                  title.c_str() + title.size(), &cut);
  const auto end = static_cast<std::size_t>(cut - title.c_str());
  return title.substr(0, end) + ellipsis;
}

// Whether the window was given the focus in this frame: a double-click that
// brings it forward must not zoom it too.
bool focus_gained(const shell::InputEventList& events) {
  return std::ranges::any_of(events, [](const shell::InputEvent& event) {
    return event.kind == shell::InputEventKind::FocusChanged && event.pressed;
  });
}

// Undo's curved arrow, mirrored for Redo: an arc of 6 points and a head.
void draw_undo_arrow(ImDrawList& draw, ImVec2 c, bool redo, ImU32 color) {
  NativeScaledDrawing grow(draw, c);
  const float flip = redo ? -1.0f : 1.0f;
  constexpr float kRadius = 6;
  constexpr int kSteps = 14;
  ImVec2 points[kSteps + 1];
  for (int i = 0; i <= kSteps; ++i) {
    // From the left, over the top, down to the lower right.
    const float a = std::numbers::pi_v<float> * (1.0f + 1.25f * static_cast<float>(i) / kSteps);
    points[i] = ImVec2(c.x + flip * kRadius * std::cos(a), c.y + 1 + kRadius * std::sin(a));
  }
  draw.AddPolyline(points, kSteps + 1, color, ImDrawFlags_None, 1.35f);
  const ImVec2 tip(c.x - flip * kRadius, c.y + 4.5f);
  draw.AddTriangleFilled(ImVec2(tip.x - 3.2f, c.y), ImVec2(tip.x + 3.2f, c.y), tip, color);
}

}  // namespace

void NativeQuillmereApp::show_tab_bar(shell::WindowFrame& frame, std::vector<NativeQuillmereCommand>& raised) {
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row_height = native_scaled(kRowHeight);
  const float text_padding = native_scaled(kTabTextPadding);
  const float row_top = ImGui::GetCursorPosY();
  const ImVec2 row_min = ImGui::GetCursorScreenPos();
  const float right_edge = ImGui::GetCurrentWindow()->WorkRect.Max.x;
  {
    // The strip behind the tabs is a shade darker than the window.
    const ImVec4 window = style.Colors[ImGuiCol_WindowBg];
    const ImVec4 text = style.Colors[ImGuiCol_Text];
    const ImVec4 strip(window.x + (text.x - window.x) * 0.06f, window.y + (text.y - window.y) * 0.06f,
                       window.z + (text.z - window.z) * 0.06f, 1);
    const ImVec2 window_min = ImGui::GetWindowPos();
    draw.AddRectFilled(ImVec2(window_min.x, window_min.y),
                       ImVec2(window_min.x + ImGui::GetWindowWidth(), row_min.y + row_height),
                       ImGui::GetColorU32(strip));
  }
  auto centre = [&](float height) { ImGui::SetCursorPosY(row_top + (row_height - height) / 2); };
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, style.ItemSpacing.y));

  // 1. Room for the window's own buttons: none, the window manager draws
  // them in its own frame.
  const float leading = std::round(native_titlebar_tab_bar_leading_space(std::nullopt, 1) * 32) / 32;
  ImGui::Dummy(ImVec2(leading, row_height));

  // 2. The window's state as the shell reports it.
  const bool maximized = frame.maximized();
  const bool just_focused = focus_gained(frame.events());
  auto toggle_maximized = [&] { frame.set_maximized(!maximized); };

  // The title-bar group at the row's end (step 9), measured first: the tabs
  // share what it and the buttons after them leave.
  float group_width = 3 * native_scaled(32) + 2 * 4;
  // A build that can install no update shows no badge.
  const std::optional<std::string> badge =
      update_install_possible() ? update_state.badge_label() : std::optional<std::string>();
  if (badge) {
    NativeTextSizeScope size(12);
    group_width += ImGui::CalcTextSize(badge->c_str()).x + 2 * style.FramePadding.x + 4;
  }

  // 3 and 4. The tabs.
  const std::vector<NativeTabBarItem> items = native_tab_bar_items(tab_bar);
  // Undo, Redo, New tab and the new-window menu after them, then the group.
  const float undo_redo_width = 2 * (native_scaled(30) + 4);
  const float window_menu_width = native_scaled(22) + 4;
  const float close_width = native_scaled(30) + 2;
  // Each tab as wide as its title asks, then capped when the row is short.
  std::vector<float> tab_widths;
  tab_widths.reserve(items.size());
  bool undo_redo_shown = true;
  bool window_menu_shown = true;
  {
    float natural = 0, fixed = 0;
    for (const NativeTabBarItem& item : items) {
      tab_widths.push_back(std::clamp(ImGui::CalcTextSize(item.title.c_str()).x + 2 * text_padding,
                                      native_scaled(kTabMinWidth), native_scaled(kTabMaxWidth)));
      natural += tab_widths.back();
      fixed += 4 + (item.closable ? close_width : 0);
    }
    float room = right_edge - ImGui::GetCursorScreenPos().x - fixed - (native_scaled(30) + 4) - group_width - 8 -
                 undo_redo_width - window_menu_width;
    // A row too narrow for the tabs' least width gives up the new-window
    // menu, then Undo and Redo (Ctrl+N, Ctrl+Z and Ctrl+Y, and the menu bar,
    // still have them) before the title-bar group is pushed off the row.
    const float least = static_cast<float>(items.size()) * native_scaled(kTabLeastWidth);
    if (room < least) {
      window_menu_shown = false;
      room += window_menu_width;
    }
    if (room < least) {
      undo_redo_shown = false;
      room += undo_redo_width;
    }
    // Too many or too narrow a window: every tab gives up the same share.
    if (!items.empty() && natural > room) {
      const float cap = std::max(room / static_cast<float>(items.size()), native_scaled(kTabLeastWidth));
      for (float& width : tab_widths) width = std::min(width, cap);
    }
  }
  std::vector<std::pair<std::uint64_t, ImRect>> rectangles;
  std::optional<ImVec2> drop_point;
  std::optional<std::uint64_t> close_id;
  std::optional<std::uint64_t> activate_id;
  const std::string close_label = native_text("window.close_tab");
  const bool full_path = folder_options.folder_options_view.full_path_title;
  for (std::size_t at = 0; at < items.size(); ++at) {
    const NativeTabBarItem& item = items[at];
    ImGui::PushID(static_cast<int>(item.id));
    ImGui::SameLine();
    centre(row_height);
    const float width = tab_widths[at];
    const bool clicked = ImGui::InvisibleButton("tab", ImVec2(width, row_height),
                                                ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonMiddle);
    const NativeWidgetResponse tab =
        native_last_item_response(clicked && ImGui::IsMouseReleased(ImGuiMouseButton_Left));
    const bool middle_clicked = clicked && ImGui::IsMouseReleased(ImGuiMouseButton_Middle);
    rectangles.emplace_back(item.id, ImRect(tab.min, tab.max));
    if (tab.hovered && !ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
      if (const NativeQuillmereTab* shown = tab_bar.find(item.id)) {
        ImGui::SetTooltip("%s", native_tab_hover_text(*shown, full_path).c_str());
      }
    }
    native_button_accessibility(tab.id, item.title, true, item.active, "tab-" + std::to_string(item.id),
                                NativeAccessibilityRole::Tab);
    // A screen reader's click switches to the tab as the pointer's does.
    const bool click_requested = native_take_accessibility_click(tab.id);
    if (tab.visible) {
      if (item.active) {
        draw.AddRectFilled(ImVec2(tab.min.x, tab.min.y + 2), tab.max, ImGui::GetColorU32(ImGuiCol_FrameBg), 6,
                           ImDrawFlags_RoundCornersTop);
        draw.AddRect(ImVec2(tab.min.x, tab.min.y + 2), ImVec2(tab.max.x, tab.max.y + 1),
                     ImGui::GetColorU32(ImGuiCol_Border), 6, ImDrawFlags_RoundCornersTop);
      } else if (tab.hovered || tab.pressed) {
        draw.AddRectFilled(ImVec2(tab.min.x, tab.min.y + 3), ImVec2(tab.max.x, tab.max.y - 1),
                           ImGui::GetColorU32(tab.pressed ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered), 6);
      }
      const std::string shown = fitted_title(item.title, width - 2 * text_padding);
      const float font = ImGui::GetFontSize();
      shell::draw_text(draw, ImVec2(tab.min.x + text_padding, tab.min.y + (row_height - font) / 2 + 1),
                       ImGui::GetColorU32(ImGuiCol_Text), shown.c_str());
    }
    if (tab.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !just_focused) toggle_maximized();
    if ((tab.clicked || click_requested) && !item.active) activate_id = item.id;
    if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left) && tab_bar.dragged_tab_id != item.id) {
      start_tab_drag(item.id);
    }
    if (ImGui::IsItemDeactivated() && tab_bar.dragged_tab_id == item.id) drop_point = ImGui::GetIO().MousePos;
    // A middle click closes a tab, as the close button does.
    if (middle_clicked && item.closable) close_id = item.id;

    if (item.closable) {
      ImGui::SameLine(0, 2);
      centre(native_scaled(24));
      const NativeWidgetResponse close = native_add_tab_bar_icon_button(
          close_label, icon_textures.texture_for_asset(NativeTabBarIconAssetId::CloseTab));
      // Spoken with its tab: "Close tab alpha", one apart from the other.
      native_button_accessibility(close.id, native_format_text("window.close_named_tab", {{"name", item.title}}), true,
                                  std::nullopt, "close-tab-" + std::to_string(item.id));
      if (close.clicked) close_id = item.id;
    }
    ImGui::PopID();
  }

  // 5. A drag that ended on a tab (its edges count) moves the dragged tab there.
  if (drop_point) {
    const auto target = std::ranges::find_if(rectangles, [&](const auto& entry) {
      const ImRect& r = entry.second;
      return drop_point->x >= r.Min.x && drop_point->x <= r.Max.x && drop_point->y >= r.Min.y &&
             drop_point->y <= r.Max.y;
    });
    if (target != rectangles.end()) {
      drop_tab_drag_on(target->first);
    } else {
      tab_bar.dragged_tab_id.reset();
    }
  }
  if (activate_id) {
    if (Status activated = activate_tab(*activate_id); !activated)
      status.error_message = activated.error().display_text();
  }
  if (close_id) {
    Result<NativeTabCloseOutcome> closed = close_tab(*close_id);
    if (!closed) {
      status.error_message = closed.error().display_text();
    } else if (*closed == NativeTabCloseOutcome::WindowMustClose) {
      window.close_requested = true;
    }
  }

  // 6. Undo and Redo.
  for (const bool redo : {false, true}) {
    if (!undo_redo_shown) break;
    const NativeUndoButtonState undo = native_undo_button_state(this->undo.undo_history, redo, undo_is_possible(redo));
    ImGui::SameLine();
    centre(native_scaled(28));
    ImGui::BeginDisabled(!undo.enabled);
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    const bool clicked = ImGui::Button(redo ? "##tab-bar-redo" : "##tab-bar-undo", native_scaled(ImVec2(30, 28)));
    ImGui::PopStyleColor();
    ImGui::EndDisabled();
    // A screen reader's click presses it as the pointer does.
    const bool requested = native_take_accessibility_click(ImGui::GetItemID());
    const NativeWidgetResponse button = native_last_item_response((clicked || requested) && undo.enabled);
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", undo.tooltip.c_str());
    native_button_accessibility(button.id, native_text(redo ? "command.redo" : "command.undo"), undo.enabled,
                                std::nullopt, redo ? "tab-bar-redo" : "tab-bar-undo");
    if (button.visible) {
      const ImU32 color = undo.enabled ? button.state_text_color() : IM_COL32(96, 96, 96, 255);
      draw_undo_arrow(draw, button.center(), redo, color);
    }
    if (button.clicked) raised.push_back(redo ? NativeCommandKind::Redo : NativeCommandKind::Undo);
  }

  // 7. New tab.
  ImGui::SameLine();
  centre(native_scaled(28));
  const std::string new_tab_label = native_text("window.new_tab");
  const NativeWidgetResponse new_tab =
      native_add_tab_bar_icon_button(new_tab_label, icon_textures.texture_for_asset(NativeTabBarIconAssetId::NewTab));
  native_button_accessibility(new_tab.id, new_tab_label, true);
  if (new_tab.clicked) raised.push_back(NativeCommandKind::NewTab);

  // 8. The new-window menu.
  if (window_menu_shown) {
    ImGui::SameLine(0, 0);
    centre(native_scaled(28));
    const std::string new_window_label = native_text("window.new_window");
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    const bool menu_clicked = ImGui::Button("##new-window-menu", native_scaled(ImVec2(22, 28)));
    ImGui::PopStyleColor();
    const NativeWidgetResponse menu = native_last_item_response(menu_clicked);
    if (menu.hovered) ImGui::SetTooltip("%s", new_window_label.c_str());
    native_button_accessibility(menu.id, new_window_label, true);
    if (menu.visible) {
      const ImVec2 c = menu.center();
      NativeScaledDrawing grow(draw, c);
      const ImVec2 points[] = {ImVec2(c.x - 3.15f, c.y - 1.4f), ImVec2(c.x, c.y + 1.96f),
                               ImVec2(c.x + 3.15f, c.y - 1.4f)};
      draw.AddPolyline(points, 3, menu.state_text_color(), ImDrawFlags_None, 1.35f);
    }
    if (menu.clicked) ImGui::OpenPopup("##new-window-popup");
    ImGui::SetNextWindowSizeConstraints(ImVec2(native_scaled(224), 0), ImVec2(FLT_MAX, FLT_MAX));
    if (ImGui::BeginPopup("##new-window-popup")) {
      if (ImGui::Button(new_window_label.c_str(), ImVec2(-FLT_MIN, 0))) {
        raised.push_back(NativeCommandKind::NewWindow);
        ImGui::CloseCurrentPopup();
      }
      native_button_accessibility(ImGui::GetItemID(), new_window_label, true);
      ImGui::EndPopup();
    }
  }

  // 9. The title-bar group, right to left: badge, theme, preview pane,
  // navigation pane; the caption area takes what is left.
  const bool dark = theme.theme_mode == NativeWindows11ThemeMode::Dark;
  const NativeTitlebarButtonItem theme_item{NativeCommandKind::ToggleThemeMode,
                                            dark ? "Switch to light mode" : "Switch to dark mode",
                                            dark ? "Switch to light mode" : "Switch to dark mode",
                                            native_scaled(ImVec2(32, 30)),
                                            native_scaled(17),
                                            1.45f * native_ui_scale(),
                                            dark};
  const bool preview = right_pane.preview_pane_shown();
  const NativeTitlebarButtonItem preview_item{NativeCommandKind::TogglePreviewPane,
                                              preview ? "Hide preview pane" : "Show preview pane",
                                              preview ? "Hide preview pane" : "Show preview pane",
                                              native_scaled(ImVec2(32, 30)),
                                              native_scaled(17),
                                              1.45f * native_ui_scale(),
                                              preview};
  const bool navigation = navigation_pane.navigation_pane_visible;
  const NativeTitlebarButtonItem navigation_item{NativeCommandKind::ToggleNavigationPane,
                                                 navigation ? "Hide navigation pane" : "Show navigation pane",
                                                 navigation ? "Hide navigation pane" : "Show navigation pane",
                                                 native_scaled(ImVec2(32, 30)),
                                                 native_scaled(17),
                                                 1.45f * native_ui_scale(),
                                                 navigation};
  ImGui::SameLine();
  const float caption_width = right_edge - ImGui::GetCursorScreenPos().x - group_width - 4;
  centre(row_height);
  if (const std::optional<NativeWidgetResponse> caption = native_add_titlebar_caption_response(caption_width)) {
    if (caption->hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && !just_focused) toggle_maximized();
    ImGui::SameLine();
  }
  centre(navigation_item.size.y);
  const NativeWidgetResponse navigation_toggle = native_add_titlebar_navigation_pane_toggle_button(navigation_item);
  native_button_accessibility(navigation_toggle.id, navigation_item.label, true, navigation);
  if (navigation_toggle.clicked) raised.push_back(navigation_item.command);
  ImGui::SameLine();
  centre(preview_item.size.y);
  const NativeWidgetResponse preview_toggle = native_add_titlebar_preview_pane_toggle_button(preview_item);
  native_button_accessibility(preview_toggle.id, preview_item.label, true, preview);
  if (preview_toggle.clicked) raised.push_back(preview_item.command);
  ImGui::SameLine();
  centre(theme_item.size.y);
  const NativeWidgetResponse theme_toggle = native_add_titlebar_theme_toggle_button(theme_item);
  native_button_accessibility(theme_toggle.id, theme_item.label, true);
  if (theme_toggle.clicked) raised.push_back(theme_item.command);
  if (badge) {
    ImGui::SameLine();
    NativeTextSizeScope size(12);
    centre(ImGui::GetFontSize() + 2 * style.FramePadding.y);
    // A click while an update is offered, or after a failure, starts the
    // download; the badge then follows the download's state.
    const std::optional<NativeWidgetResponse> clicked = native_add_titlebar_update_badge(update_state);
    if (clicked && clicked->clicked) start_update_download();
  }

  ImGui::PopStyleVar();
  ImGui::SetCursorPosY(row_top + row_height + style.ItemSpacing.y);
  ImGui::Dummy(ImVec2(0, 0));
}

}  // namespace quillmere::native
