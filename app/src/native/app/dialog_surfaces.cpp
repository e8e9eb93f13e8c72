// The last step of the main layout: every open dialog, drawn in the frame's
// fixed order (the table of dialog_frame.h), each finished right after its
// window from what its body reported. A body only edits its state, or a copy
// of it, and reports its buttons; the window acts here. A dialog opened by an
// earlier one's answer is drawn in the same frame when it comes later in the
// order.

#include <imgui.h>

#include <cfloat>
#include <vector>

#include "native/app/native_quillmere_app.h"
#include "native/context_menu/context_menu_rows.h"
#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/dialog_keyboard.h"
#include "native/dialogs/file_operation_dialog_views.h"
#include "native/dialogs/legacy_context_menu_view.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

using D = NativeDialogKind;

// Whether a pointer button was pressed in this frame, and where.
std::optional<ImVec2> pointer_press_position() {
  const ImGuiIO& io = ImGui::GetIO();
  for (int button = 0; button < ImGuiMouseButton_COUNT; ++button) {
    if (ImGui::IsMouseClicked(button)) {
      const ImVec2 at = io.MouseClickedPos[button];
      if (ImGui::IsMousePosValid(&at)) return at;
      return ImVec2(-FLT_MAX, -FLT_MAX);  // pressed, position unknown
    }
  }
  return std::nullopt;
}

}  // namespace

void NativeQuillmereApp::show_dialogs(shell::WindowFrame& frame) {
  NativeFileOperationDialogs& file_dialogs = file_operation_dialogs;

  // 1. Operation progress: shown while a summary exists, repainted every frame.
  if (std::optional<NativeOperationProgressSummary> summary = operation_progress_summary(now())) {
    frame.request_repaint();
    const bool details = file_dialogs.operation_progress_details_visible;
    std::vector<NativeDialogGridRow> rows;
    rows.reserve(summary->rows.size());
    for (const NativeOperationProgressDetailRow& row : summary->rows) rows.push_back({row.label, row.value});
    const NativeOperationProgressView view{summary->headline, summary->percent, summary->detail, rows,
                                           summary->cancellable};
    NativeDialogWindowPlacement placement;
    placement.max_height = native_operation_progress_max_height(details);
    NativeOperationProgressAnswer answer;
    if (native_begin_dialog_window(D::OperationProgress, summary->title, placement)) {
      answer = show_operation_progress_dialog(native_dialog_layout(D::OperationProgress), view, details);
    }
    native_end_dialog_window(D::OperationProgress);
    if (answer.toggle_details) file_dialogs.operation_progress_details_visible = !details;
    if (answer.cancel) {
      if (Result<NativeCommandOutcome> cancelled = perform_command(NativeCommandKind::CancelLatestPending);
          !cancelled) {
        status.error_message = cancelled.error().display_text();
      }
    }
  }

  // 2. Delete confirmation.
  if (file_dialogs.delete_confirmation) {
    const NativeDeleteConfirmationSummary summary = native_delete_confirmation_summary_with_mode(
        file_dialogs.delete_confirmation->paths, file_dialogs.delete_confirmation->permanent);
    NativeDeleteConfirmationAnswer answer;
    if (native_begin_dialog_window(D::DeleteConfirmation, summary.title)) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::DeleteConfirmation);
      answer = show_delete_confirmation_dialog(native_dialog_layout(D::DeleteConfirmation), summary);
    }
    native_end_dialog_window(D::DeleteConfirmation);
    if (answer.confirmed) {
      if (Status confirmed = confirm_pending_delete(); !confirmed) {
        status.error_message = confirmed.error().display_text();
      }
    } else if (answer.cancelled) {
      cancel_pending_delete();
    }
  }

  // 3. Paste conflict: one conflict at a time, or all with apply-to-all.
  if (file_dialogs.paste_conflict) {
    const NativePasteConflictSummary summary = native_paste_conflict_summary(file_dialogs.paste_conflict->conflicts);
    bool apply_to_all = file_dialogs.paste_conflict_apply_to_all;
    NativePasteConflictAnswer answer;
    if (native_begin_dialog_window(D::PasteConflict, summary.title)) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::PasteConflict);
      answer = show_paste_conflict_dialog(native_dialog_layout(D::PasteConflict), summary, apply_to_all);
    }
    native_end_dialog_window(D::PasteConflict);
    file_dialogs.paste_conflict_apply_to_all = apply_to_all;
    if (answer.choice) {
      if (apply_to_all) {
        if (Status resolved = resolve_pending_paste_conflict(*answer.choice); !resolved) {
          status.error_message = resolved.error().display_text();
        }
      } else if (auto resolved = resolve_current_paste_conflict(*answer.choice); !resolved) {
        status.error_message = resolved.error().display_text();
      }
    } else if (answer.cancelled) {
      cancel_pending_paste_conflict();
    }
  }

  // 4. Properties: the window shows a copy of the summary.
  if (dialogs.properties.summary) {
    const NativePropertiesSummary summary = *dialogs.properties.summary;
    NativePropertiesDialogAnswer answer;
    std::optional<NativePropertiesDialogDrawn> drawn;
    if (native_begin_dialog_window(D::Properties, native_dialog_caption_text(summary.title))) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::Properties);
      answer = show_properties_dialog(summary, dialogs.properties.tab, native_dialog_strong_font());
      drawn = NativePropertiesDialogDrawn{ImGui::GetWindowSize(), dialogs.properties.tab};
    }
    native_end_dialog_window(D::Properties);
    // Another tab has other rows: the window takes their size a frame later
    // and is centred again in the frame after, frames no input would bring.
    if (native_properties_dialog_settling(dialogs.properties, drawn) || answer.clicked_tab_label) {
      frame.request_repaint();
    }
    native_apply_properties_dialog_answer(dialogs.properties, answer);
  }

  // 5 to 7. View Options, Open with, Share.
  show_folder_options_window();
  show_open_with_and_share_windows();

  // 8. The compatibility context menu or the compression formats list.
  if (dialogs.command_popup) {
    const bool opened_this_frame = std::exchange(dialogs.command_popup_just_opened, false);
    // A copy: the finish may drop the state while the rows are in use.
    const NativeLegacyContextMenuDialog popup = *dialogs.command_popup;
    NativeDialogWindowPlacement placement;
    placement.content_width = native_legacy_context_menu_rows_width(popup.items);
    if (popup.position) {
      placement.top_left =
          ImVec2(static_cast<float>(popup.position->first), static_cast<float>(popup.position->second));
    }
    NativeLegacyContextMenuAnswer answer;
    ImVec2 window_min;
    ImVec2 window_max;
    const bool shown = native_begin_dialog_window(D::LegacyContextMenu, popup.title, placement);
    if (shown) {
      window_min = ImGui::GetWindowPos();
      window_max = ImVec2(window_min.x + ImGui::GetWindowWidth(), window_min.y + ImGui::GetWindowHeight());
      {
        NativeMenuKeyboardScope menu_keys(command_surface.menu_keyboard);
        answer = show_legacy_context_menu_dialog(popup.items, popup.position.has_value());
      }
      // Opened at the pointer near an edge, the menu moves inside the window
      // from the next frame (its size is known once it has been laid out).
      const ImGuiViewport* viewport = ImGui::GetMainViewport();
      const ImVec2 inside = native_menu_top_left_inside(
          window_min, ImGui::GetWindowSize(), viewport->WorkPos,
          ImVec2(viewport->WorkPos.x + viewport->WorkSize.x, viewport->WorkPos.y + viewport->WorkSize.y));
      if (popup.position && dialogs.command_popup && (inside.x != window_min.x || inside.y != window_min.y)) {
        dialogs.command_popup->position = native_legacy_context_menu_position(inside.x, inside.y);
      }
    }
    native_end_dialog_window(D::LegacyContextMenu);
    const std::optional<ImVec2> press = pointer_press_position();
    const bool press_known = press && press->x != -FLT_MAX;
    const bool outside = native_legacy_context_menu_outside_press(
        shown, opened_this_frame, press.has_value(), press_known ? press : std::nullopt, window_min, window_max);
    if (answer.picked) {
      // Closed before the command runs, so that a command opening another
      // dialog finds no menu open.
      dialogs.command_popup.reset();
      handle_ui_command(*answer.picked);
    } else if (answer.cancelled || outside) {
      dialogs.command_popup.reset();
      status.status_message = native_text("status.more_options_cancelled");
    }
  }

  // 9 to 12. Connect to Server, Disconnect, Network Credentials, Network Error.
  show_network_windows();

  // 13. The file-operation error: its extra command first, then Close.
  if (file_operation_dialogs.file_operation_error_dialog) {
    const NativeFileOperationErrorDialog error = *file_operation_dialogs.file_operation_error_dialog;
    std::optional<std::string> clicked;
    if (native_begin_dialog_window(D::FileOperationError, error.title)) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::FileOperationError);
      const NativeErrorDialogView view{error.heading,      error.message,     "file_operation_error_dialog_grid",
                                       error.target_label, error.target_text, error.error_text};
      std::vector<NativeDialogButton> buttons;
      if (error.extra_command && error.extra_label) buttons.push_back({*error.extra_label, true});
      buttons.push_back({error.close_label, true});
      clicked = show_error_dialog(native_dialog_layout(D::FileOperationError), view, buttons);
    }
    native_end_dialog_window(D::FileOperationError);
    if (clicked && error.extra_command && error.extra_label && *clicked == *error.extra_label) {
      handle_ui_command(*error.extra_command);
    }
    if (clicked == error.close_label) file_operation_dialogs.file_operation_error_dialog.reset();
  }

  // 14. The shortcut error.
  if (dialogs.shortcut_error_dialog) {
    const NativeShortcutErrorDialog error = *dialogs.shortcut_error_dialog;
    const NativeDialogLayout layout = native_dialog_layout(D::ShortcutError);
    std::optional<std::string> clicked;
    if (native_begin_dialog_window(D::ShortcutError, error.title)) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::ShortcutError);
      const NativeErrorDialogView view{error.heading,      error.message,     "shortcut_error_dialog_grid",
                                       error.target_label, error.target_text, error.error_text};
      const NativeDialogButton buttons[] = {{error.close_label, true}};
      clicked = show_error_dialog(layout, view, buttons);
    }
    native_end_dialog_window(D::ShortcutError);
    if (clicked == error.close_label) dialogs.shortcut_error_dialog.reset();
  }

  // 15. About.
  show_about_window(frame);

  // Nothing behind a modal dialog takes the pointer; a dialog that changed
  // its size is drawn again before it is shown; a focus that opened with a
  // dialog is drawn without waiting for input.
  native_block_pointer_behind_dialogs();
  if (native_dialogs_settling()) frame.redraw_before_showing();
  if (dialog_keyboard.redraw) frame.request_repaint();
}

}  // namespace quillmere::native
