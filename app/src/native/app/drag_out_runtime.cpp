// A drag of the window's items that crosses the window's edge: the desktop's
// drag and drop carries it on to the program under the pointer (on the
// clipboard's display connection), the items go on the clipboard where no
// drag can start or where they are let go over a window that takes no
// drops, and a drag that comes back is the window's own drag again.

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/item_counts.h"
#include "native/preview_details/theme_icon_picture.h"
#include "native/shortcuts_drag/drag_drop_rules.h"
#include "native/shortcuts_drag/drop_target_marks.h"
#include "shell/window_shell.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

constexpr float icon_points = 32;

NativeDragOutPicture drag_out_picture_for_paths(const std::vector<fs::path>& paths, float scale) {
  std::vector<NativeColorImage> icons;
  const auto size = static_cast<std::uint32_t>(std::lround(icon_points * std::max(scale, 0.25f)));
  const std::size_t stacked = std::min(paths.size(), native_drag_out_stacked_icons);
  for (std::size_t i = 0; i < stacked; ++i) {
    std::error_code error;
    const bool folder = fs::is_directory(paths[i], error);
    if (Result<NativeThemeIconPicture> icon = native_theme_icon_picture(paths[i], folder, size)) {
      icons.push_back(std::move(icon->image));
    }
  }
  return native_drag_out_picture(icons, paths.size(), scale);
}

}  // namespace

void NativeQuillmereApp::hand_drag_leaving_window_to_other_apps(shell::WindowFrame& frame, const ImVec2& window_min,
                                                                const ImVec2& window_max) {
  const ImGuiIO& io = ImGui::GetIO();
  NativeDragDropState& drags = clipboard_drag.drags;
  if (!io.MouseDown[ImGuiMouseButton_Left]) {
    clipboard_drag.drag_left_window = false;
    if (drags.drag_out_returned) {
      // Let go inside the window: a folder under the pointer has taken the
      // items already in this frame, or nothing does.
      drags.drag_out_returned = false;
      drags.drag_payload.reset();
      status.status_message.reset();
    }
  }
  carry_returned_drag();
  if (drags.dragged_out_payload || !drags.drag_payload || !native_window_drag_is_carried()) return;
  const std::optional<ImVec2> pointer =
      ImGui::IsMousePosValid(&io.MousePos) ? std::optional<ImVec2>(io.MousePos) : std::nullopt;
  if (!native_drag_has_left_window(io.MouseDown[ImGuiMouseButton_Left], pointer, window_min, window_max)) {
    if (drags.drag_out_returned) drags.returned_drag_seen_inside = true;
    return;
  }
  // Until the window has seen the pointer inside, its position is still the
  // one where the drag left.
  if (drags.drag_out_returned && !drags.returned_drag_seen_inside) return;
  Result<FinderExternalDragRequest> request = FinderExternalDragRequest::from_payload(*drags.drag_payload);
  if (!request) return;
  request->effect = DropEffect::Copy;
  DragDropPayload payload = *std::exchange(drags.drag_payload, std::nullopt);
  // The window's drag ends here, once: the item that started it lets go of
  // the pointer, so no new drag starts while the button stays down.
  ImGui::ClearDragDrop();
  ImGui::ClearActiveID();
  drags.drag_out_returned = false;
  clipboard_drag.drag_left_window = true;
  if (start_drag_out(frame, payload)) {
    status.status_message = format_item_count(request->paths.size(), "status.action.dragging_finder");
    status.error_message.reset();
    drags.finder_drag_request = std::move(*request);
    return;
  }
  request->clipboard_fallback = true;
  hand_drag_out_to_clipboard(*request);
}

bool NativeQuillmereApp::start_drag_out(shell::WindowFrame& frame, const DragDropPayload& payload) {
  NativeSystemPasteboard* pasteboard = clipboard_drag.pasteboard.pasteboard.get();
  const std::optional<unsigned long> window = frame.system_window_id();
  if (pasteboard == nullptr || !window) return false;
  NativeDragOutRequest request{.paths = payload.paths,
                               .origin_window = *window,
                               .picture = drag_out_picture_for_paths(payload.paths, frame.scale_factor()),
                               .changed = [] { shell::request_window_repaint_from_any_thread(); }};
  frame.let_go_of_pointer();
  if (Status started = pasteboard->start_drag_out(std::move(request)); !started) {
    frame.take_back_pointer();
    return false;
  }
  clipboard_drag.drags.dragged_out_payload = payload;
  return true;
}

void NativeQuillmereApp::carry_returned_drag() {
  NativeDragDropState& drags = clipboard_drag.drags;
  if (!drags.drag_out_returned || !drags.drag_payload || !ImGui::GetIO().MouseDown[ImGuiMouseButton_Left]) return;
  // No item holds this drag: it is carried from outside the toolkit's items.
  if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceExtern)) {
    const char marker = 1;
    ImGui::SetDragDropPayload(native_drag_payload_type, &marker, sizeof marker);
    ImGui::TextUnformatted(format_item_count(drags.drag_payload->paths.size(), "status.action.ready_to_drag").c_str());
    ImGui::EndDragDropSource();
  }
}

void NativeQuillmereApp::take_drag_out_end(shell::WindowFrame& frame) {
  NativeDragDropState& drags = clipboard_drag.drags;
  NativeSystemPasteboard* pasteboard = clipboard_drag.pasteboard.pasteboard.get();
  if (!drags.dragged_out_payload || pasteboard == nullptr) return;
  drags.drag_out_state = pasteboard->drag_out_state();
  const std::optional<NativeDragOutEnd> end = pasteboard->take_drag_out_end();
  if (!end) return;
  frame.request_repaint();
  DragDropPayload payload = std::move(*drags.dragged_out_payload);
  drags.dragged_out_payload.reset();
  drags.drag_out_state = NativeDragOutState::Idle;
  drags.finder_drag_request.reset();
  const std::size_t count = payload.paths.size();
  switch (end->kind) {
    case NativeDragOutEndKind::Dropped:
      // Only a copy was offered: whatever the other program did, the items
      // stay where they are.
      status.status_message =
          format_item_count(count, end->finished && end->accepted ? "status.action.dropped_other_app"
                                                                  : "status.action.not_taken_other_app");
      status.error_message.reset();
      return;
    case NativeDragOutEndKind::Cancelled: status.status_message.reset(); return;
    case NativeDragOutEndKind::Failed:
      // The button is still down: the window takes the pointer back for its release.
      frame.take_back_pointer();
      [[fallthrough]];
    case NativeDragOutEndKind::ReleasedOverPlainWindow: {
      Result<FinderExternalDragRequest> request = FinderExternalDragRequest::from_payload(payload);
      if (!request) return;
      request->effect = DropEffect::Copy;
      request->clipboard_fallback = true;
      hand_drag_out_to_clipboard(*request);
      return;
    }
    case NativeDragOutEndKind::Returned:
      drags.drag_payload = std::move(payload);
      drags.drag_out_returned = true;
      drags.returned_drag_seen_inside = false;
      frame.take_back_pointer();
      status.status_message = format_item_count(count, "status.action.ready_to_drag");
      status.error_message.reset();
      return;
  }
}

void NativeQuillmereApp::hand_drag_out_to_clipboard(const FinderExternalDragRequest& request) {
  Result<bool> handed = execute_finder_external_drag(request);
  if (!handed) {
    status.error_message = handed.error().display_text();
    return;
  }
  status.status_message = format_item_count(request.paths.size(), "status.action.ready_for_finder_clipboard");
  status.error_message.reset();
  clipboard_drag.drags.finder_drag_request = request;
}

}  // namespace quillmere::native
