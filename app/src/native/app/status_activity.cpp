// The status bar: the number of items shown, then the error line or the
// status line; and the toasts over the content area: the status toast for 3
// seconds after it was raised, and the background-activity toast.

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

void NativeQuillmereApp::show_status_line() {
  std::size_t count = location_kind == NativeLocationKind::Folder ? state.entries.size() : 0;
  std::string items = native_format_text(
      "status.item_count",
      {{"count", std::to_string(count)}, {"noun", native_text(count == 1 ? "status.item" : "status.items")}});
  ImGui::TextUnformatted(items.c_str());
  if (status.error_message) {
    ImGui::SameLine(0, 24);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(180, 36, 36, 255));
    ImGui::TextUnformatted(status.error_message->c_str());
    ImGui::PopStyleColor();
  } else if (status.status_message) {
    ImGui::SameLine(0, 24);
    ImGui::TextUnformatted(status.status_message->c_str());
  }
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
      frame.request_repaint_after(std::min<std::chrono::milliseconds>(remaining + std::chrono::milliseconds(1),
                                                                      kStatusToastRepaint));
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
