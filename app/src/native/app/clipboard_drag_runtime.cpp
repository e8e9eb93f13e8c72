// The clipboard's files and drag and drop in the window: Copy and Cut fill
// the window's clipboard and put the files on the desktop's clipboard; Paste
// first takes what another program put there (a reading on the clipboard's
// thread, which the frame picks up), then hands the paste over to the file
// operations. Drags of the window's items move or copy them onto folders,
// files dropped from other programs land in the folder under the pointer or
// in the folder shown; a drag that leaves the window is carried on to other
// programs (drag_out_runtime.cpp).

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/app_state/git_checkout_excluded_snapshot.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/shortcuts_drag/drag_drop_rules.h"
#include "native/shortcuts_drag/drop_effect.h"
#include "native/shortcuts_drag/drop_target_marks.h"
#include "native/shortcuts_drag/x11_system_pasteboard.h"
#include "paths/file_url.h"
#include "paths/path_parts.h"
#include "shell/window_shell.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// While a reading of the desktop's clipboard runs (it also wakes the window
// when it arrives).
constexpr auto kReadingRepaint = std::chrono::milliseconds(50);

std::vector<fs::path> clipboard_sources(const std::optional<ClipboardPayload>& clipboard) {
  std::vector<fs::path> sources;
  if (!clipboard) return sources;
  sources.reserve(clipboard->urls.size());
  for (const std::string& url : clipboard->urls) {
    if (Result<fs::path> path = path_from_file_url(url)) sources.push_back(std::move(*path));
  }
  return sources;
}

shell::Modifiers current_modifiers() {
  const ImGuiIO& io = ImGui::GetIO();
  return {.control = io.KeyCtrl, .shift = io.KeyShift, .alt = io.KeyAlt, .super = io.KeySuper};
}

}  // namespace

Status NativeQuillmereApp::write_finder_pasteboard_plan(const FinderPasteboardPlan& plan) {
  NativePasteboardState& pasteboard = clipboard_drag.pasteboard;
  // A Paste still waiting for the desktop's clipboard would take what was
  // there before this copy.
  pasteboard.pending_paste.reset();
  if (Status written = write_finder_clipboard_file_urls(pasteboard.pasteboard.get(), plan.file_urls); !written) {
    return written;
  }
  // The write has returned once the desktop reported it, so the count
  // includes it: the window's clipboard (a Cut's Move) stays in charge.
  if (pasteboard.pasteboard) pasteboard.last_seen_change_count = pasteboard.pasteboard->change_count();
  return {};
}

Status NativeQuillmereApp::paste_clipboard_into_folder(const fs::path& folder, bool into_navigation_folder) {
  NativePasteboardState& pasteboard = clipboard_drag.pasteboard;
  if (pasteboard.pasteboard &&
      native_pasteboard_needs_read(state.clipboard.has_value(), pasteboard.last_seen_change_count,
                                   pasteboard.ignored_change_count, pasteboard.pasteboard->change_count())) {
    // Another program may take its time: the paste goes on in the frame the
    // reading arrives in (take_pasteboard_reading).
    pasteboard.pending_paste =
        NativePendingPasteboardPaste{.destination = folder, .into_navigation_folder = into_navigation_folder};
    pasteboard.start_read([] { shell::request_window_repaint_from_any_thread(); });
    return {};
  }
  return hand_clipboard_paste_to_file_operations(folder, into_navigation_folder);
}

Status NativeQuillmereApp::paste_clipboard_into_navigation_folder(const fs::path& folder) {
  return paste_clipboard_into_folder(folder, true);
}

Status NativeQuillmereApp::hand_clipboard_paste_to_file_operations(const fs::path& folder,
                                                                   bool into_navigation_folder) {
  return hand_file_transfer_to_operations(NativeFileTransferRequest{
      .kind = NativeFileTransferKind::Paste,
      .sources = clipboard_sources(state.clipboard),
      .effect = state.clipboard ? state.clipboard->effect : DropEffect::Copy,
      .destination = folder,
      .into_navigation_folder = into_navigation_folder,
  });
}

Status NativeQuillmereApp::hand_file_transfer_to_operations(const NativeFileTransferRequest& request) {
  // A hand-off set from outside (the tests' recorder) takes the place of
  // the file operations.
  if (clipboard_drag.transfer_hand_off) return clipboard_drag.transfer_hand_off(request);
  return run_file_transfer(request);
}

void NativeQuillmereApp::take_pasteboard_reading(shell::WindowFrame& frame) {
  NativePasteboardState& pasteboard = clipboard_drag.pasteboard;
  if (!pasteboard.read_running) return;
  std::optional<NativePasteboardRead> read = pasteboard.take_read();
  if (!read) {
    frame.request_repaint_after(kReadingRepaint);
    return;
  }
  // A Copy or Cut since the reading started has made the window's clipboard
  // the newer one.
  std::optional<NativePendingPasteboardPaste> paste = std::exchange(pasteboard.pending_paste, std::nullopt);
  if (!paste) return;
  if (Status adopted =
          native_adopt_pasteboard_read(state.clipboard, pasteboard.last_seen_change_count, std::move(*read));
      !adopted) {
    // Nothing is pasted; the window's clipboard is as it was.
    status.error_message = adopted.error().display_text();
    frame.request_repaint();
    return;
  }
  if (Status handed = hand_clipboard_paste_to_file_operations(paste->destination, paste->into_navigation_folder);
      !handed) {
    status.error_message = handed.error().display_text();
  }
  frame.request_repaint();
}

// -- Drags inside the window

Result<DragDropPayload> NativeQuillmereApp::begin_drag_for_selection(DropEffect effect) {
  Result<std::vector<fs::path>> paths = selected_real_paths_for_file_payload("drag");
  if (!paths) return std::unexpected(paths.error());
  DragDropPayload payload = DragDropPayload::from_paths(effect, *paths);
  status.status_message = format_item_count(paths->size(), "status.action.ready_to_drag");
  status.error_message.reset();
  clipboard_drag.drags.drag_payload = payload;
  return payload;
}

Result<FinderExternalDragRequest> NativeQuillmereApp::prepare_finder_external_drag_for_selection(DropEffect effect) {
  Result<DragDropPayload> payload = begin_drag_for_selection(effect);
  if (!payload) return std::unexpected(payload.error());
  Result<FinderExternalDragRequest> request = FinderExternalDragRequest::from_payload(*payload);
  if (!request) return request;
  // Drags cannot leave the window on this desktop: the hand-off uses the
  // clipboard.
  request->clipboard_fallback = true;
  status.status_message = format_item_count(request->paths.size(), "status.action.ready_for_finder_clipboard");
  status.error_message.reset();
  clipboard_drag.drags.finder_drag_request = *request;
  return request;
}

Result<bool> NativeQuillmereApp::execute_finder_external_drag(const FinderExternalDragRequest& request) {
  // No drag session can be started for other programs: the items go on the
  // clipboard as a Copy, whether or not the request asked for that.
  Status written = write_finder_clipboard_file_urls(clipboard_drag.pasteboard.pasteboard.get(), request.urls);
  if (!written) return std::unexpected(written.error());
  return true;
}

void NativeQuillmereApp::handle_finder_external_drag(const FinderExternalDragRequest& request) {
  Result<bool> handed = execute_finder_external_drag(request);
  if (!handed) {
    status.error_message = handed.error().display_text();
    return;
  }
  status.status_message = format_item_count(
      request.paths.size(), *handed ? "status.action.synced_finder_clipboard" : "status.action.dragging_finder");
  status.error_message.reset();
}

bool NativeQuillmereApp::drop_target_is_git_checkout_excluded(const fs::path& folder) {
  if (!entry_is_git_checkout_excluded(folder)) return false;
  status.error_message = native_git_checkout_excluded_blocked_error().display_text();
  return true;
}

Status NativeQuillmereApp::drop_drag_payload_on_folder(const fs::path& folder, DragDropPayload payload) {
  NativeDragDropState& drags = clipboard_drag.drags;
  drags.drag_payload.reset();
  drags.finder_drag_request.reset();
  drags.external_drop_request.reset();
  if (native_any_same_location(payload.paths, folder)) {
    // A folder dropped onto itself.
    status.status_message.reset();
    status.error_message.reset();
    return {};
  }
  return hand_file_transfer_to_operations(NativeFileTransferRequest{.kind = NativeFileTransferKind::Drop,
                                                                    .sources = std::move(payload.paths),
                                                                    .effect = payload.effect,
                                                                    .destination = folder});
}

void NativeQuillmereApp::drop_window_drag_on_folder(const fs::path& folder) {
  const std::optional<DragDropPayload>& dragged = clipboard_drag.drags.drag_payload;
  if (!dragged) return;
  // The effect is decided again at the drop, by the keys held then.
  const DropEffect effect = drop_effect_for_destination(current_modifiers(), dragged->paths, folder);
  DragDropPayload payload = DragDropPayload::from_paths(effect, dragged->paths);
  if (drop_target_is_git_checkout_excluded(folder)) {
    clipboard_drag.drags.drag_payload.reset();
    return;
  }
  if (Status dropped = drop_drag_payload_on_folder(folder, std::move(payload)); !dropped) {
    status.error_message = dropped.error().display_text();
  }
}

void NativeQuillmereApp::handle_internal_drag_drop_on_folder_rect(const ImVec2& min, const ImVec2& max,
                                                                  const fs::path& folder) {
  if (!clipboard_drag.drags.drag_payload || !native_window_drag_is_carried()) return;
  const ImGuiIO& io = ImGui::GetIO();
  if (!io.MouseReleased[ImGuiMouseButton_Left]) return;
  // Only the part of the rectangle that is drawn.
  const ImRect clip(ImGui::GetWindowDrawList()->GetClipRectMin(), ImGui::GetWindowDrawList()->GetClipRectMax());
  ImRect target(min, max);
  target.ClipWith(clip);
  if (!target.Contains(io.MousePos)) return;
  drop_window_drag_on_folder(folder);
}

void NativeQuillmereApp::handle_internal_drag_drop_on_folder_response(const fs::path& folder) {
  if (!ImGui::BeginDragDropTarget()) return;
  const bool released = ImGui::AcceptDragDropPayload(native_drag_payload_type) != nullptr;
  ImGui::EndDragDropTarget();
  if (released) drop_window_drag_on_folder(folder);
}

void NativeQuillmereApp::handle_external_drop_on_folder_rect(const ImVec2& min, const ImVec2& max,
                                                             const fs::path& folder) {
  std::optional<NativeExternalDropRequest>& pending = clipboard_drag.drags.external_drop_request;
  if (!pending || dialog_blocks_external_drops()) return;
  if (!native_external_drop_is_inside(*pending, min, max)) return;
  if (drop_target_is_git_checkout_excluded(folder)) {
    pending.reset();
    return;
  }
  // The hand-off takes the paths; their URLs are not made for nothing.
  DragDropPayload payload{.paths = std::move(pending->paths), .urls = {}, .effect = pending->effect};
  pending.reset();
  if (Status dropped = drop_drag_payload_on_folder(folder, std::move(payload)); !dropped) {
    status.error_message = dropped.error().display_text();
  }
}

void NativeQuillmereApp::paint_internal_drag_drop_target_feedback(ImDrawList& draw, const ImVec2& min,
                                                                  const ImVec2& max, bool hovered, bool accepts) {
  const ImGuiIO& io = ImGui::GetIO();
  const bool own_drag = clipboard_drag.drags.drag_payload.has_value() && native_window_drag_is_carried();
  const bool outside = native_outside_drag_hovers(clipboard_drag.drags.outside_drag_position, min, max);
  const NativeDropTargetLook look =
      native_drop_target_look(hovered, own_drag, io.MouseDown[ImGuiMouseButton_Left], outside, accepts);
  if (look == NativeDropTargetLook::None) return;
  const bool accepting = look == NativeDropTargetLook::Accepting;
  const ImVec2 grown_min(min.x - 2, min.y - 2);
  const ImVec2 grown_max(max.x + 2, max.y + 2);
  paint_native_drop_target_mark(draw, grown_min, grown_max, 4, accepting);
  // The toolkit has no copy cursor: the arrow stays on a folder that takes the items.
  if (hovered && !accepting) ImGui::SetMouseCursor(ImGuiMouseCursor_NotAllowed);
}

void NativeQuillmereApp::paint_outside_drag_navigation_row_feedback(ImDrawList& draw, const ImVec2& min,
                                                                    const ImVec2& max) {
  if (!native_outside_drag_hovers(clipboard_drag.drags.outside_drag_position, min, max)) return;
  paint_native_outside_drag_navigation_row_mark(draw, min, max);
}

void NativeQuillmereApp::take_drops_on_folder_row(const ImVec2& min, const ImVec2& max, const fs::path& folder) {
  paint_outside_drag_navigation_row_feedback(*ImGui::GetWindowDrawList(), min, max);
  handle_internal_drag_drop_on_folder_rect(min, max, folder);
  handle_external_drop_on_folder_rect(min, max, folder);
}

bool NativeQuillmereApp::dialog_blocks_external_drops() const {
  // Files dropped while a dialog waits for an answer would start work the
  // user cannot see behind it.
  const NativeSystemDialogs& system = system_dialogs;
  return modal_dialog_holds_file_operations() || dialogs.properties.summary.has_value() ||
         dialogs.command_popup.has_value() || dialogs.shortcut_error_dialog.has_value() ||
         system.folder_options_dialog.has_value() || system.open_with_dialog.has_value() ||
         system.share_dialog.has_value() || system.map_network_drive_dialog.has_value() ||
         system.disconnect_network_drive_dialog.has_value() || system.network_credential_dialog.has_value() ||
         system.network_error_dialog.has_value() || system.about_dialog_open;
}

void NativeQuillmereApp::take_frame_dropped_files(const shell::InputEventList& events) {
  NativeDragDropState& drags = clipboard_drag.drags;
  drags.outside_drag_position = native_outside_drag_position_after_events(drags.outside_drag_position, events);
  if (std::optional<NativeExternalDropRequest> dropped = native_external_drop_request_from_events(events)) {
    clipboard_drag.drags.external_drop_request = std::move(*dropped);
  }
}

void NativeQuillmereApp::finish_frame_external_drop() {
  NativeDragDropState& drags = clipboard_drag.drags;
  std::optional<NativeExternalDropRequest> pending = std::exchange(drags.external_drop_request, std::nullopt);
  if (!pending) return;
  if (native_external_drop_goes_into_current_folder(*pending, state.current_path,
                                                    location_kind == NativeLocationKind::Folder,
                                                    dialog_blocks_external_drops(), drags.finder_drag_request)) {
    DragDropPayload payload{.paths = std::move(pending->paths), .urls = {}, .effect = pending->effect};
    if (Status dropped = drop_drag_payload_on_folder(state.current_path, std::move(payload)); !dropped) {
      status.error_message = dropped.error().display_text();
    }
    return;
  }
  const bool had_drag = drags.drag_payload || drags.finder_drag_request;
  drags.drag_payload.reset();
  drags.finder_drag_request.reset();
  if (had_drag) status.status_message.reset();
}

void NativeQuillmereApp::show_file_view_item_drag_and_drop(const FileEntry& entry) {
  carry_file_view_item_drag(entry);
  take_drops_on_file_view_item(entry);
}

void NativeQuillmereApp::carry_file_view_item_drag(const FileEntry& entry) {
  // The window paints its own label beside the pointer (window_drag_label.cpp).
  if (!clipboard_drag.drag_left_window && ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
    if (!clipboard_drag.drags.drag_payload || !native_window_drag_is_carried()) {
      // A drag from an item outside the selection drags that item alone.
      const fs::path path = entry.path();
      if (std::find(state.selected_paths.begin(), state.selected_paths.end(), path) == state.selected_paths.end()) {
        state.select_path_with_mode(path, NativeSelectionMode::Replace);
        items_view.file_list_keyboard_focus = path;
      }
      const ImGuiIO& io = ImGui::GetIO();
      const DropEffect effect = io.KeyAlt && !io.KeyCtrl ? DropEffect::Copy : DropEffect::Move;
      if (Result<DragDropPayload> started = begin_drag_for_selection(effect); !started) {
        status.error_message = started.error().display_text();
      }
    }
    if (clipboard_drag.drags.drag_payload) {
      const char marker = 1;
      ImGui::SetDragDropPayload(native_drag_payload_type, &marker, sizeof marker);
    }
    ImGui::EndDragDropSource();
  }
}

void NativeQuillmereApp::take_drops_on_file_view_item(const FileEntry& entry) {
  if (!entry.is_dir) return;
  handle_internal_drag_drop_on_folder_response(entry.path());
  handle_external_drop_on_folder_rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), entry.path());
}

void NativeQuillmereApp::open_system_pasteboard() {
  clipboard_drag.pasteboard = NativePasteboardState(native_open_x11_system_pasteboard());
}

}  // namespace quillmere::native
