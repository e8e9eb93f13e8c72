// The status bar: the number of items shown or selected with the size of the
// selection, the status line and the error line in red, and at the right the
// view's name with its Details and Icons buttons; the activity bar along the
// top of the file workspace; and the toasts over the status bar's band: the
// status toast for 3 seconds after it was raised, and the background-activity
// toast.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "native/accessibility/accessibility_tree.h"
#include "native/app/native_quillmere_app.h"
#include "native/dialogs/dialog_frame.h"
#include "native/formatting_files/item_counts.h"
#include "native/layout/toast_placement.h"
#include "native/localization/localization.h"
#include "native/status_bar/status_bar_texts.h"
#include "native/status_bar/status_bar_view_mode.h"
#include "native/theme/ui_scale.h"
#include "native/theme/visuals.h"
#include "platform/background_job.h"
#include "platform/default_application.h"
#include "shell/text_drawing.h"

namespace quillmere::native {

namespace {

constexpr float kStatusLeftMargin = 6;
constexpr float kStatusRightMargin = 24;
constexpr float kActivityBarHeight = 3;
constexpr NativeColor kActivityTrack{0, 17, 30, 36};
constexpr NativeColor kActivityFill{0, 120, 215, 255};

void status_separator() {
  ImGui::SameLine(0, 10);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float height = ImGui::GetTextLineHeight();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + 2), ImVec2(at.x, at.y + height - 2),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::Dummy(ImVec2(1, height));
  ImGui::SameLine(0, 10);
}

// The address underlined in the link colour; true when it was clicked or
// pressed through the accessibility bridge.
bool show_web_link(const std::string& address) {
  const NativeColor colour = native_current_windows11_visuals().hyperlink;
  ImGui::PushStyleColor(ImGuiCol_Text, native_imgui_color(colour));
  ImGui::TextUnformatted(address.c_str());
  ImGui::PopStyleColor();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, native_imgui_color_u32(colour));
  const ImGuiID id = ImGui::GetID("status-web-site");
  native_button_accessibility(id, address, true, std::nullopt, "status-web-site");
  if (ImGui::IsItemHovered()) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return ImGui::IsItemClicked(ImGuiMouseButton_Left) || native_take_accessibility_click(id);
}

}  // namespace

void NativeQuillmereApp::show_status_bar(std::vector<NativeQuillmereCommand>& raised) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImRect bar = window->Rect();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
  draw->AddLine(ImVec2(bar.Min.x, bar.Min.y + 0.5f), ImVec2(bar.Max.x, bar.Min.y + 0.5f),
                native_imgui_color_u32(visuals.window_outline), std::max(visuals.window_outline_width, 1.0f));

  const float row_height = std::max(std::min(ImGui::GetFrameHeight(), bar.GetHeight()), 0.0f);
  const float row_top = bar.Min.y + (bar.GetHeight() - row_height) / 2;
  const float text_top = row_top + (row_height - ImGui::GetTextLineHeight()) / 2;
  const float left = bar.Min.x + native_scaled(kStatusLeftMargin);
  const float right = std::max(bar.Max.x - native_scaled(kStatusRightMargin), left);

  // The link to the product's web site, centred on the bar; the summary
  // keeps left of it and the view's part right of it.
  const ImGuiStyle& style = ImGui::GetStyle();
  float summary_right = right;
  float view_limit = left;
  if (!web_site.empty()) {
    const float link_width = ImGui::CalcTextSize(web_site.c_str()).x;
    const float link_left = (bar.Min.x + bar.Max.x - link_width) / 2;
    ImGui::SetCursorScreenPos(ImVec2(link_left, text_top));
    if (show_web_link(web_site)) {
      // The address goes to the desktop as an address, after "--"; gio waits
      // for the browser to start, so it runs off the interface thread.
      platform::spawn_background_job([address = web_site] {
        (void)platform::run_program_and_wait({"gio", "open", "--", address});
      });
    }
    summary_right = std::max(link_left - style.ItemSpacing.x, left);
    view_limit = std::min(link_left + link_width + style.ItemSpacing.x, right);
  }

  // The view: its name, then the Details and Icons buttons at the right end.
  const NativeFileViewMode current = file_view.view_mode;
  const std::string view_label = native_format_text("status.view", {{"view", current.status_bar_label()}});
  const float button = native_scaled(20);
  const float button_top = row_top + (row_height - button) / 2;
  const float view_width = ImGui::CalcTextSize(view_label.c_str()).x;
  const float view_left = std::max(right - 2 * button - style.ItemSpacing.x * 2 - view_width, view_limit);
  float x = right - 2 * button - style.ItemSpacing.x;
  for (const NativeStatusBarViewModeItem& item : native_status_bar_view_mode_items(current)) {
    ImGui::SetCursorScreenPos(ImVec2(x, button_top));
    const NativeStatusBarViewModeIconAssetId asset = item.mode == NativeFileViewMode::Details
                                                         ? NativeStatusBarViewModeIconAssetId::Details
                                                         : NativeStatusBarViewModeIconAssetId::LargeIcons;
    const NativeWidgetResponse response =
        native_add_status_bar_view_mode_button(item, icon_textures.texture_for_asset(asset));
    if (response.clicked) {
      const NativeFileViewMode choice =
          native_status_bar_view_mode_choice(item, current, file_view.preferred_icon_view_mode);
      file_view.global_view_mode = choice;
      set_file_view_mode(choice);
    }
    native_button_accessibility(response.id, item.label, true, item.selected);
    x += button + style.ItemSpacing.x;
  }
  ImGui::SetCursorScreenPos(ImVec2(view_left, text_top));
  ImGui::TextUnformatted(view_label.c_str());
  NativeAccessibilityTree& tree = native_accessibility_tree();
  native_static_text_accessibility(tree, view_label);
  // The bar's node reads its whole summary, also what the bar cut short.
  std::string spoken;

  // The summary from the left, before the link or the view's part; a text
  // that does not fit ends in "…" there and what follows it is left out.
  summary_right = std::min(summary_right, std::max(view_left - style.ItemSpacing.x, left));
  ImGui::PushClipRect(ImVec2(left, bar.Min.y), ImVec2(summary_right, bar.Max.y), true);
  ImGui::SetCursorScreenPos(ImVec2(left, text_top));
  bool room = true;
  const auto summary_text = [&](const std::string& text) {
    if (tree.active()) spoken += spoken.empty() ? text : ", " + text;
    if (!room) return;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const ImVec2 size = ImGui::CalcTextSize(text.c_str());
    if (at.x + size.x <= summary_right) {
      ImGui::TextUnformatted(text.c_str());
      return;
    }
    room = false;
    shell::draw_text_with_ellipsis(*draw, at, ImVec2(summary_right, at.y + size.y), summary_right, summary_right,
                                   text.c_str());
  };
  std::size_t displayed_count = state.entries.size();
  if (auto shown = displayed_entries_view()) displayed_count = shown->entries.size();
  summary_text(selection_count_text(displayed_count));
  if (const std::optional<NativeActiveDrag> drag = active_drag()) {
    if (room) status_separator();
    summary_text(native_active_drag_status_text(drag->effect, drag->count));
  }
  if (status.status_message) {
    if (room) status_separator();
    summary_text(*status.status_message);
  }
  if (status.error_message) {
    if (room) status_separator();
    ImGui::PushStyleColor(ImGuiCol_Text, native_imgui_color(native_status_error_color(visuals.panel_fill)));
    summary_text(*status.error_message);
    ImGui::PopStyleColor();
  }
  ImGui::PopClipRect();
  if (tree.active()) {
    NativeAccessibilityNode& node = tree.node(window->ID);
    node.role = NativeAccessibilityRole::StatusBar;
    node.label = std::move(spoken);
    node.identifier = "status-bar";
  }
  (void)raised;
}

const std::string& NativeQuillmereApp::selection_count_text(std::size_t displayed_count) {
  selected_lookup.refresh(state.selected_paths, state.selection_revision());
  return selection_count.text(state.selected_paths, selected_lookup, state.entries, displayed_count);
}

void NativeQuillmereApp::paint_background_activity_progress_bar() {
  const std::optional<float> fraction = native_background_activity_fraction(background_activities.activities(), now());
  if (!fraction) return;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  if (width <= 0) return;
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  draw->AddRectFilled(at, ImVec2(at.x + width, at.y + kActivityBarHeight), native_imgui_color_u32(kActivityTrack));
  draw->AddRectFilled(at, ImVec2(at.x + std::clamp(*fraction * width, 0.0f, width), at.y + kActivityBarHeight),
                      native_imgui_color_u32(kActivityFill));
}

}  // namespace quillmere::native

namespace quillmere::native {

namespace {

constexpr auto kStatusToastLife = std::chrono::seconds(3);
constexpr auto kStatusToastRepaint = std::chrono::milliseconds(250);
constexpr float kSpinnerSize = 14;

constexpr ImGuiWindowFlags kToastFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;

// An area on the rectangle over the content, in front of it.
bool begin_toast(const char* id, const NativeRect& rect) {
  ImGui::SetNextWindowPos(ImVec2(rect.min_x, rect.min_y));
  ImGui::SetNextWindowSize(ImVec2(rect.width(), rect.height()));
  ImGui::SetNextWindowBgAlpha(0.96f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(native_scaled(8), 0));
  const bool open = ImGui::Begin(id, nullptr, kToastFlags);
  ImGui::PopStyleVar();
  return open;
}

// The text on the one line the toast has, in the middle of its height. A
// text of several lines keeps its last line (what happened) whole and
// shortens the lines before it with "…" when they do not all fit.
void toast_line(const std::string& text, float height) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float line_height = ImGui::GetTextLineHeight();
  const float y = ImGui::GetWindowPos().y + std::max((height - line_height) / 2, 0.0f);
  // Clipped at the toast's bottom, below the line's, for the letters' tails.
  const float bottom = ImGui::GetWindowPos().y + height;
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - ImGui::GetStyle().WindowPadding.x;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  std::string head;
  std::string tail = text;
  if (const std::size_t last_break = text.rfind('\n'); last_break != std::string::npos) {
    head = text.substr(0, last_break);
    std::replace(head.begin(), head.end(), '\n', ' ');
    tail = text.substr(last_break + 1);
  }
  float tail_left = at.x;
  if (!head.empty()) {
    const float space = ImGui::CalcTextSize(" ").x;
    const float tail_width = ImGui::CalcTextSize(tail.c_str()).x;
    const float head_right = std::max(right - tail_width - space, at.x);
    shell::draw_text_with_ellipsis(*draw, ImVec2(at.x, y), ImVec2(head_right, bottom), head_right, head_right,
                                   head.c_str());
    tail_left = std::min(at.x + ImGui::CalcTextSize(head.c_str()).x, head_right) + space;
  }
  shell::draw_text_with_ellipsis(*draw, ImVec2(tail_left, y), ImVec2(right, bottom), right, right, tail.c_str());
}

// A ring with a gap, turning with the clock, in the middle of the height.
void draw_spinner(float size, float height) {
  const ImVec2 at(ImGui::GetCursorScreenPos().x, ImGui::GetWindowPos().y + (height - size) / 2);
  const float radius = size / 2 - 1.5f;
  const ImVec2 centre(at.x + size / 2, at.y + size / 2);
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PathArcTo(centre, radius, start, start + 4.7f, 24);
  draw->PathStroke(native_imgui_color_u32(native_accent_color), ImDrawFlags_None, 2.0f * native_ui_scale());
  ImGui::SetCursorScreenPos(ImVec2(at.x + size + native_scaled(8), ImGui::GetCursorScreenPos().y));
}

}  // namespace

bool NativeQuillmereApp::toasts_shown(NativeInstant instant) const {
  return (status.toast && instant - status.toast->second < kStatusToastLife) ||
         background_activities.primary_label(instant).has_value();
}

void NativeQuillmereApp::show_toasts(shell::WindowFrame& frame, const NativeRect& band, float content_left,
                                     float content_right) {
  const NativeInstant instant = now();
  if (status.toast && instant - status.toast->second >= kStatusToastLife) status.toast.reset();
  const std::optional<std::string> activity = background_activities.primary_label(instant);
  const NativeToastRects rects =
      native_toast_rects(band, content_left, content_right, status.toast && activity, native_ui_scale());

  if (status.toast) {
    // One repaint when it is due to go, not a stream of them.
    const auto age = instant - status.toast->second;
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(kStatusToastLife - age);
    frame.request_repaint_after(
        std::min<std::chrono::milliseconds>(remaining + std::chrono::milliseconds(1), kStatusToastRepaint));
    if (begin_toast("native_status_toast", rects.status)) toast_line(status.toast->first, rects.status.height());
    ImGui::End();
  }

  if (activity) {
    if (begin_toast("native_background_activity_toast", rects.activity)) {
      draw_spinner(native_scaled(kSpinnerSize), rects.activity.height());
      toast_line(*activity, rects.activity.height());
    }
    ImGui::End();
  }
}

}  // namespace quillmere::native
