// The status bar: the number of items shown or selected with the size of the
// selection, the status line and the error line in red, and at the right the
// view's name with its Details and Icons buttons; the activity bar along the
// top of the file workspace; and the toasts over the content area: the status toast for 3
// seconds after it was raised, and the background-activity toast.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "native/accessibility/accessibility_tree.h"
#include "native/app/native_quillmere_app.h"
#include "native/dialogs/dialog_frame.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/status_bar/status_bar_texts.h"
#include "native/status_bar/status_bar_view_mode.h"
#include "native/theme/visuals.h"
#include "platform/background_job.h"
#include "platform/default_application.h"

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
  const float left = bar.Min.x + kStatusLeftMargin;
  const float right = std::max(bar.Max.x - kStatusRightMargin, left);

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
  constexpr float button = 20;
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

  // The summary from the left, clipped before the link or the view's part.
  summary_right = std::min(summary_right, std::max(view_left - style.ItemSpacing.x, left));
  ImGui::PushClipRect(ImVec2(left, bar.Min.y), ImVec2(summary_right, bar.Max.y), true);
  ImGui::SetCursorScreenPos(ImVec2(left, text_top));
  std::size_t displayed_count = state.entries.size();
  if (auto shown = displayed_entries_view()) displayed_count = shown->entries.size();
  ImGui::TextUnformatted(selection_count_text(displayed_count).c_str());
  if (const std::optional<NativeActiveDrag> drag = active_drag()) {
    status_separator();
    ImGui::TextUnformatted(native_active_drag_status_text(drag->effect, drag->count).c_str());
  }
  if (status.status_message) {
    status_separator();
    ImGui::TextUnformatted(status.status_message->c_str());
  }
  if (status.error_message) {
    status_separator();
    ImGui::PushStyleColor(ImGuiCol_Text, native_imgui_color(native_status_error_color(visuals.panel_fill)));
    ImGui::TextUnformatted(status.error_message->c_str());
    ImGui::PopStyleColor();
  }
  ImGui::PopClipRect();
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
constexpr float kToastTop = 64;
constexpr float kToastHeight = 40;
constexpr float kActivityToastBelowStatusToast = 48;
constexpr float kSpinnerSize = 14;

constexpr ImGuiWindowFlags kToastFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                         ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;

// An area of the toast's fixed size over the content, in front of it.
bool begin_toast(const char* id, float left, float top, float width) {
  ImGui::SetNextWindowPos(ImVec2(left, top));
  ImGui::SetNextWindowSize(ImVec2(width, kToastHeight));
  ImGui::SetNextWindowBgAlpha(0.96f);
  return ImGui::Begin(id, nullptr, kToastFlags);
}

// One line of text sits in the middle of the toast's height.
void centre_line_vertically() {
  const float line = std::max(ImGui::GetTextLineHeight(), kSpinnerSize);
  ImGui::SetCursorPosY(std::max((kToastHeight - line) / 2, 0.0f));
}

// A ring with a gap, turning with the clock.
void draw_spinner(float size) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(size, size));
  const float radius = size / 2 - 1.5f;
  const ImVec2 centre(at.x + size / 2, at.y + size / 2);
  const float start = static_cast<float>(ImGui::GetTime()) * 6.0f;
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PathArcTo(centre, radius, start, start + 4.7f, 24);
  draw->PathStroke(native_imgui_color_u32(native_accent_color), ImDrawFlags_None, 2.0f);
}

}  // namespace

void NativeQuillmereApp::show_toasts(shell::WindowFrame& frame, const ImVec2& content_min, const ImVec2& content_max) {
  const NativeInstant instant = now();
  const float content_width = content_max.x - content_min.x;
  const float width = std::clamp(content_width - 32, 120.0f, 520.0f);
  const float left = content_min.x + (content_width - width) / 2;
  float top = content_min.y + kToastTop;

  bool status_toast_shown = false;
  if (status.toast) {
    const auto age = instant - status.toast->second;
    if (age >= kStatusToastLife) {
      status.toast.reset();
    } else {
      // One repaint when it is due to go, not a stream of them.
      const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(kStatusToastLife - age);
      frame.request_repaint_after(
          std::min<std::chrono::milliseconds>(remaining + std::chrono::milliseconds(1), kStatusToastRepaint));
      if (begin_toast("native_status_toast", left, top, width)) {
        centre_line_vertically();
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x);
        ImGui::TextUnformatted(status.toast->first.c_str());
        ImGui::PopTextWrapPos();
      }
      ImGui::End();
      status_toast_shown = true;
    }
  }

  if (std::optional<std::string> label = background_activities.primary_label(instant)) {
    if (status_toast_shown) top += kActivityToastBelowStatusToast;
    if (begin_toast("native_background_activity_toast", left, top, width)) {
      centre_line_vertically();
      draw_spinner(kSpinnerSize);
      ImGui::SameLine(0, 8);
      ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x);
      ImGui::TextUnformatted(label->c_str());
      ImGui::PopTextWrapPos();
    }
    ImGui::End();
  }
}

}  // namespace quillmere::native
