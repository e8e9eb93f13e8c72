// Files dropped onto the window by another program. The shell reports each
// dropped path as an event; the frame takes them before the panes draw, a
// folder row under the pointer may take them while the panes draw, and what
// is left is copied into the shown folder after the panes.
//
// SDL reports no hover of a drag from outside (only the drop), so the rows
// show no feedback while such a drag passes over them.

#include <imgui.h>

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/layout/window_drop_rules.h"
#include "native/localization/localization.h"
#include "operations/paste_plan.h"

namespace quillmere::native {

void NativeQuillmereApp::capture_dropped_files(shell::WindowFrame& frame) {
  NativeExternalDropRequest request;
  std::erase_if(frame.events(), [&](const shell::InputEvent& event) {
    if (event.kind != shell::InputEventKind::FileDropped) return false;
    if (!event.text.empty()) {
      request.paths.emplace_back(event.text);
      request.pointer = std::pair(event.x, event.y);
    }
    return true;
  });
  if (!request.paths.empty()) {
    layout.external_drop_request = std::move(request);
    frame.request_repaint();
  }
}

bool NativeQuillmereApp::handle_external_drop_on_folder_rect(const NativeRect& folder_rect,
                                                             const std::filesystem::path& folder) {
  if (!layout.external_drop_request || !layout.external_drop_request->pointer) return false;
  const auto [x, y] = *layout.external_drop_request->pointer;
  if (x < folder_rect.min_x || x > folder_rect.max_x || y < folder_rect.min_y || y > folder_rect.max_y) return false;
  NativeExternalDropRequest request = std::move(*layout.external_drop_request);
  layout.external_drop_request.reset();
  // A folder row takes a drop into itself; the rules are those of the window.
  const NativeWindowDropDecision decision =
      native_window_drop_decision(request.paths, folder, {.shows_folder = true, .dialog_open = false}, {});
  if (decision == NativeWindowDropDecision::Copy) {
    Status queued = queue_external_drop_into_folder(request.paths, folder);
    if (!queued) status.error_message = queued.error().display_text();
  }
  return true;
}

void NativeQuillmereApp::apply_window_drop() {
  if (!layout.external_drop_request) return;
  NativeExternalDropRequest request = std::move(*layout.external_drop_request);
  layout.external_drop_request.reset();
  const NativeWindowDropFacts facts{.shows_folder = location_kind == NativeLocationKind::Folder, .dialog_open = false};
  switch (native_window_drop_decision(request.paths, state.current_path, facts, {})) {
    case NativeWindowDropDecision::Discard: return;
    case NativeWindowDropDecision::DropsTargetItself:
      status.status_message.reset();
      status.error_message.reset();
      return;
    case NativeWindowDropDecision::Copy: break;
  }
  if (Status queued = queue_external_drop_into_folder(request.paths, state.current_path); !queued) {
    status.error_message = queued.error().display_text();
  }
}

// The hand-over to the file operations: the copies are planned against what
// the queue already promised and queued as one batch, which the operation
// runtime runs. With that runtime this becomes its drop path:
// state.queue_drop_payload_into_folder, then
// continue_pending_file_operation_with_completion (a name clash goes to
// begin_drop_conflict, any other failure to begin_file_operation_error_dialog).
Status NativeQuillmereApp::queue_external_drop_into_folder(const std::vector<std::filesystem::path>& paths,
                                                           const std::filesystem::path& destination) {
  const DragDropPayload payload = DragDropPayload::from_paths(DropEffect::Copy, paths);
  const ClipboardPayload as_clipboard{payload.urls, DropEffect::Copy};
  Result<PastePlan> plan =
      PastePlan::for_destination_avoiding(as_clipboard, destination, state.operation_queue.reserved_destinations());
  if (!plan) return std::unexpected(plan.error());
  state.operation_queue.enqueue_operations(std::move(plan->operations));
  const auto open = static_cast<std::size_t>(
      std::count_if(state.operation_queue.entries.begin(), state.operation_queue.entries.end(), [](const auto& entry) {
        return entry.state == QueuedFileOperationState::Pending || entry.state == QueuedFileOperationState::Running;
      }));
  status.status_message =
      native_format_text("status.queued_pending",
                         {{"count", std::to_string(open)},
                          {"noun", native_text(open == 1 ? "status.queued_item_one" : "status.queued_item_many")}});
  status.error_message.reset();
  return {};
}

}  // namespace quillmere::native
