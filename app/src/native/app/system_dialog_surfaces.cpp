// The system dialogs in the frame's order (dialog_frame.h): each window is
// drawn from its state (or a working copy) and finished right after it from
// what its body reported.

#include <imgui.h>

#include "native/app/native_quillmere_app.h"
#include "native/dialogs/about_dialog_view.h"
#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/dialog_keyboard.h"
#include "native/dialogs/file_operation_dialog_views.h"
#include "native/dialogs/system_dialog_views.h"
#include "native/folder_options/folder_options_dialog_view.h"
#include "native/localization/localization.h"
#include "platform/background_job.h"
#include "platform/default_application.h"

namespace quillmere::native {

namespace {

using D = NativeDialogKind;
using R = NativeSystemRequestKind;

}  // namespace

// Draws Folder Options and acts on the answer in the same frame. With no button pressed, the only
// effect is that the edited copy replaces the stored dialog, so the next frame starts from what
// the user typed. Cancel is tested first and wins over OK and Apply.
void NativeQuillmereApp::show_folder_options_window() {
  if (!system_dialogs.folder_options_dialog) return;
  // The body edits a copy; Cancel drops this frame's edits with the dialog.
  NativeFolderOptionsDialog working = *system_dialogs.folder_options_dialog;
  // Filled only when the window body is drawn. Otherwise it keeps its defaults, and the code after
  // the window still runs on it.
  NativeFolderOptionsDialogAnswer answer;
  if (native_begin_dialog_window(D::FolderOptions, working.title)) {
    // The scope has to end before the window does, which is why it lives inside this block, and
    // the end call stands after it. The end call is made whether or not the begin call returned
    // true.
    const NativeDialogKeyboardScope keys(dialog_keyboard, D::FolderOptions);
    answer = show_folder_options_dialog(working, search_box.search_history.empty());
  }
  native_end_dialog_window(D::FolderOptions);
  if (answer.cancel) {
    cancel_folder_options_dialog();
  } else {
    // Stored before applying, because apply_folder_options_dialog() is handed no argument and can
    // see the edits only through the stored dialog.
    system_dialogs.folder_options_dialog = std::move(working);
    if (answer.ok || answer.apply) {
      // A failed apply puts its error in the status and leaves the dialog open with the edits,
      // even after OK. After a success only OK closes it; Apply keeps it open.
      if (Status applied = apply_folder_options_dialog(); !applied) {
        status.error_message = applied.error().display_text();
      } else if (answer.ok) {
        system_dialogs.folder_options_dialog.reset();
      }
    }
  }
  // The two clear buttons act at once and stand outside the Cancel branch, so they depend on
  // neither OK nor Apply.
  if (answer.clear_icon_cache) {
    if (Status cleared = clear_icon_cache(); !cleared) status.error_message = cleared.error().display_text();
  }
  if (answer.clear_search_history) {
    clear_search_history();
    show_current_status_toast();
  }
}

// Both bodies work directly on the stored dialog, with no copy as in Folder Options. The finish
// methods are called every frame the dialog is open; with all their flags false they return
// without changing anything.
void NativeQuillmereApp::show_open_with_and_share_windows() {
  if (system_dialogs.open_with_dialog) {
    NativeOpenWithDialogAnswer answer;
    if (native_begin_dialog_window(D::OpenWith, system_dialogs.open_with_dialog->title)) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::OpenWith);
      answer = show_open_with_dialog(native_dialog_layout(D::OpenWith), *system_dialogs.open_with_dialog);
    }
    native_end_dialog_window(D::OpenWith);
    finish_open_with_dialog(answer.open, answer.cancel);
  }
  if (system_dialogs.share_dialog) {
    // Only a running e-mail request makes this dialog busy. A mount or unmount in progress does
    // not, although finish_share_dialog starts no e-mail while any request holds the slot.
    const bool busy = system_dialogs.request && system_dialogs.request->kind == R::Email;
    NativeShareDialogAnswer answer;
    if (native_begin_dialog_window(D::Share, system_dialogs.share_dialog->title)) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::Share);
      answer = show_share_dialog(native_dialog_layout(D::Share), *system_dialogs.share_dialog, busy);
    }
    native_end_dialog_window(D::Share);
    finish_share_dialog(answer.email, answer.share, answer.cancel);
  }
}

// Draws the connect, disconnect, credentials and error dialogs in that order, so one opened by an
// earlier step is drawn in the same frame. Confirming the first with different credentials asked
// for, for example, fills network_credential_dialog before its test below is reached.
void NativeQuillmereApp::show_network_windows() {
  // Taken once for the three dialogs that start requests, and true for any kind of request. If a
  // confirm below starts one, the later dialogs see the old value for this frame, but each finish
  // method checks the slot again itself.
  const bool busy = system_dialogs.request.has_value();
  if (system_dialogs.map_network_drive_dialog) {
    NativeConfirmCancelAnswer answer;
    if (native_begin_dialog_window(D::MapNetworkDrive, system_dialogs.map_network_drive_dialog->title)) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::MapNetworkDrive);
      answer = show_map_network_drive_dialog(native_dialog_layout(D::MapNetworkDrive),
                                             *system_dialogs.map_network_drive_dialog, busy);
    }
    native_end_dialog_window(D::MapNetworkDrive);
    // Confirm wins over cancel. The returned status is dropped because it fails only when no
    // dialog is open, which was just ruled out; a bad address is reported in the dialogs instead.
    if (answer.confirm) {
      (void)finish_map_network_drive_dialog();
    } else if (answer.cancel) {
      cancel_map_network_drive_dialog();
    }
  }
  if (system_dialogs.disconnect_network_drive_dialog) {
    NativeConfirmCancelAnswer answer;
    if (native_begin_dialog_window(D::DisconnectNetworkDrive, system_dialogs.disconnect_network_drive_dialog->title)) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::DisconnectNetworkDrive);
      answer = show_disconnect_network_drive_dialog(native_dialog_layout(D::DisconnectNetworkDrive),
                                                    *system_dialogs.disconnect_network_drive_dialog, busy);
    }
    native_end_dialog_window(D::DisconnectNetworkDrive);
    // As for connecting, the status carries nothing to show here: a missing choice is written into
    // the dialog's own error text.
    if (answer.confirm) {
      (void)finish_disconnect_network_drive_dialog();
    } else if (answer.cancel) {
      cancel_disconnect_network_drive_dialog();
    }
  }
  if (system_dialogs.network_credential_dialog) {
    // A working copy, written back every frame so that typing persists.
    NativeNetworkCredentialDialog working = *system_dialogs.network_credential_dialog;
    NativeConfirmCancelAnswer answer;
    if (native_begin_dialog_window(D::NetworkCredential, working.title)) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::NetworkCredential);
      answer = show_network_credential_dialog(native_dialog_layout(D::NetworkCredential), working, busy);
    }
    native_end_dialog_window(D::NetworkCredential);
    // Cancel skips the write-back, so what was typed this frame goes with the copy. On confirm the
    // write-back must come first, since finish_network_credential_dialog reads the user name and
    // password from the stored dialog.
    if (answer.cancel) {
      cancel_network_credential_dialog();
    } else {
      *system_dialogs.network_credential_dialog = std::move(working);
      if (answer.confirm) (void)finish_network_credential_dialog();
    }
  }
  if (system_dialogs.network_error_dialog) {
    // A copy, so that the view is built from values that stay put while
    // finish_network_error_dialog empties the stored dialog.
    const NativeNetworkErrorDialog error = *system_dialogs.network_error_dialog;
    const std::string try_again = native_text("common.try_again");
    const std::string close = native_text("common.close");
    // The clicked button is known by its label. While nothing is clicked this is empty and equals
    // neither text, so the dialog stays open. The two translated texts must differ, or Close would
    // count as Try again.
    std::optional<std::string> clicked;
    if (native_begin_dialog_window(D::NetworkError, error.title)) {
      const NativeDialogKeyboardScope keys(dialog_keyboard, D::NetworkError);
      const NativeErrorDialogView view{error.heading,      error.message,     "network_error_dialog_grid",
                                       error.target_label, error.target_text, error.error_text};
      const NativeDialogButton buttons[] = {{try_again, true}, {close, true}};
      clicked = show_error_dialog(native_dialog_layout(D::NetworkError), view, buttons);
    }
    native_end_dialog_window(D::NetworkError);
    if (clicked == try_again) {
      finish_network_error_dialog(true);
    } else if (clicked == close) {
      finish_network_error_dialog(false);
    }
  }
}

// The values shown are gathered anew from the update state each frame, so the window follows a
// running check or download without keeping a copy of its own.
void NativeQuillmereApp::show_about_window(shell::WindowFrame& frame) {
  if (!system_dialogs.about_dialog_open) return;
  NativeAboutDialogValues values;
  values.update_status_line = native_about_update_status_line(update_state, update.manual_check);
  values.check_enabled = native_update_check_enabled(update_state, update.job_running, !update.settings.host.empty());
  values.install_offered = native_update_install_offered(update_state);
  values.install_unavailable_reason = native_update_install_unavailable_reason(update.settings, update.public_key);
  values.website = update.settings.website;
  NativeAboutDialogAnswer answer;
  // Set through the pointer when the window itself is asked to close, apart from the body's Close
  // button. Either one closes the dialog at the end.
  bool close_requested = false;
  if (native_begin_dialog_window(D::About, native_text("app.name"), {}, &close_requested)) {
    const NativeDialogKeyboardScope keys(dialog_keyboard, D::About);
    answer = show_about_dialog(values);
  }
  native_end_dialog_window(D::About);
  // The answers are separate tests, not a chain, and run after the window has ended, so the update
  // state does not change while the body is being drawn from it.
  if (answer.check_clicked) {
    start_manual_update_check();
    frame.request_repaint();
  }
  if (answer.install_clicked) start_update_download();
  if (answer.website_clicked) {
    // The address goes to the desktop as an address, after "--"; gio waits
    // for the browser to start, so it runs off the interface thread.
    platform::spawn_background_job([website = update.settings.website] {
      (void)platform::run_program_and_wait({"gio", "open", "--", website});
    });
  }
  if (answer.close_clicked || close_requested) system_dialogs.about_dialog_open = false;
}

}  // namespace quillmere::native
