// Opening and finishing Open with, Share and the network server dialogs on
// the window, and their requests: a launch with the chosen application, the
// e-mail request, mounting and unmounting, each waiting request run as a
// background job whose result the frame takes.

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/dialogs/dialog_frame.h"
#include "native/dialogs/system_dialog_views.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace {

namespace fs = std::filesystem;
using R = NativeSystemRequestKind;

// A plain Escape press, taken out of the events.
bool take_escape(shell::InputEventList& events) {
  // Only a press with no modifiers matches: Shift+Escape and the release of the key stay in the
  // list. One press is taken at a time, so two in the same frame leave the second behind.
  const auto escape = std::find_if(events.begin(), events.end(), [](const shell::InputEvent& event) {
    return event.kind == shell::InputEventKind::Key && event.pressed && event.key == shell::Key::Escape &&
           event.modifiers == shell::Modifiers{};
  });
  // Erasing at end() is undefined, so the miss must return before it.
  if (escape == events.end()) return false;
  events.erase(escape);
  return true;
}

}  // namespace

// -- Open with

Status NativeQuillmereApp::begin_open_with_for_selection() {
  // Nothing selected and several items selected both fail here, before any dialog is created, so
  // front() below has an element.
  if (state.selected_paths.size() != 1) return fail(ErrorKind::InvalidInput, "select exactly one item for open with");
  const fs::path file = state.selected_paths.front();
  system_dialogs.open_with_dialog =
      native_open_with_dialog_for_path(file, native_open_with_applications_for_path(file));
  status.status_message = native_text("status.open_with_opened");
  return {};
}

// Called every frame while the dialog is open, mostly with both flags false, which does nothing.
// Cancel is tested before open. Each failure is written into the dialog and leaves it open, so
// that another application can be chosen.
void NativeQuillmereApp::finish_open_with_dialog(bool open, bool cancel) {
  if (!system_dialogs.open_with_dialog) return;
  NativeOpenWithDialog& dialog = *system_dialogs.open_with_dialog;
  if (cancel) {
    system_dialogs.open_with_dialog.reset();
    status.status_message = native_text("status.open_with_cancelled");
    return;
  }
  if (!open) return;
  if (!dialog.selected_application) {
    dialog.error_text = "select an application to open this file";
    return;
  }
  // Name and title are copied out while the dialog still exists: dialog refers into the optional,
  // and the reset below ends its life before the status message is built.
  const std::string app = native_open_with_application_name(*dialog.selected_application);
  if (Status opened = native_open_with_application(*dialog.selected_application, dialog.path); !opened) {
    dialog.error_text = opened.error().display_text();
    return;
  }
  const std::string name = native_path_title(dialog.path);
  system_dialogs.open_with_dialog.reset();
  status.status_message = native_format_text("status.opened_with", {{"name", name}, {"app", app}});
  show_current_status_toast();
  status.error_message.reset();
}

// -- Share

Status NativeQuillmereApp::begin_share_for_selection() {
  // Builds the dialog into a local result first. When the selection cannot be shared, the error
  // goes to the caller and a dialog already stored is left as it was.
  Result<NativeShareDialog> dialog = native_share_dialog_for_paths(
      state.selected_paths, native_share_applications_for_paths(state.selected_paths));
  if (!dialog) return std::unexpected(dialog.error());
  system_dialogs.share_dialog = std::move(*dialog);
  status.status_message = native_text("status.share_opened");
  status.error_message.reset();
  return {};
}

// Cancel is tested first, then e-mail, then sharing with an application. E-mail takes all the
// paths and runs as a request, whose result take_system_request_result handles later; an
// application takes one path and is launched right here.
void NativeQuillmereApp::finish_share_dialog(bool email, bool share, bool cancel) {
  if (!system_dialogs.share_dialog) return;
  NativeShareDialog& dialog = *system_dialogs.share_dialog;
  if (cancel) {
    system_dialogs.share_dialog.reset();
    status.status_message = native_text("status.share_cancelled");
    return;
  }
  // An e-mail click while another request holds the slot starts nothing and falls through to the
  // share test, which returns unless share was clicked too.
  if (email && !system_dialogs.request) {
    Result<NativeShareRequest> request = NativeShareRequest::for_paths(dialog.paths);
    if (!request) {
      dialog.error_text = request.error().display_text();
      return;
    }
    dialog.error_text.reset();
    // The request is moved into the job, so the job does not depend on the dialog, which may be
    // closed before it ends.
    NativeSystemRequestJob job = native_start_system_request(
        R::Email, [request = std::move(*request)](const std::atomic<bool>&) {
          return execute_native_share_request(request);
        });
    // Kept on the job because the success message needs the count after the share dialog has been
    // reset.
    job.item_count = dialog.paths.size();
    system_dialogs.request = std::move(job);
    return;
  }
  if (!share) return;
  // With three files in the dialog, e-mail goes ahead but sharing with an application stops here.
  if (dialog.paths.size() != 1) {
    dialog.error_text = "select one item to share with an app";
    return;
  }
  if (!dialog.selected_application) {
    dialog.error_text = "select an application to share this file";
    return;
  }
  const std::string app = native_open_with_application_name(*dialog.selected_application);
  if (Status opened = native_open_with_application(*dialog.selected_application, dialog.paths.front()); !opened) {
    dialog.error_text = opened.error().display_text();
    return;
  }
  const std::string name = native_path_title(dialog.paths.front());
  system_dialogs.share_dialog.reset();
  status.status_message = native_format_text("status.shared_with", {{"name", name}, {"app", app}});
  show_current_status_toast();
  status.error_message.reset();
}

// -- The network servers

void NativeQuillmereApp::open_map_network_drive_dialog() {
  system_dialogs.map_network_drive_dialog = native_map_network_drive_dialog();
  status.status_message = native_text("status.map_network_drive_opened");
}

void NativeQuillmereApp::open_disconnect_network_drive_dialog() {
  system_dialogs.disconnect_network_drive_dialog =
      native_disconnect_network_drive_dialog_for_roots(volumes.network_volume_roots, volumes.gio_network.mounts);
  // Asked for on a share's row (its menu's Disconnect), that share is chosen.
  if (location_kind == NativeLocationKind::Network && single_network_share_selected()) {
    system_dialogs.disconnect_network_drive_dialog->selected_path = state.selected_paths.front();
  }
  status.status_message = native_text("status.disconnect_network_drive_opened");
}

// Used both for an address that cannot be normalized and for a mount that failed. The connect
// dialog gets the error only if it is open; the error dialog and the status get it either way.
void NativeQuillmereApp::report_network_connect_failure(const std::string& target, const IoError& error) {
  if (system_dialogs.map_network_drive_dialog) system_dialogs.map_network_drive_dialog->error_text = error.display_text();
  system_dialogs.network_error_dialog = native_network_error_dialog_for_map(target, error);
  status.status_message = native_text("status.network_connection_failed");
  status.error_message = error.display_text();
}

// Fails only when there is no dialog. Input errors are shown in the dialogs and returned as
// success, so a caller must not read success as a finished or even a started connection.
Status NativeQuillmereApp::finish_map_network_drive_dialog() {
  if (!system_dialogs.map_network_drive_dialog) {
    return fail(ErrorKind::InvalidInput, "no Connect to Server dialog to finish");
  }
  if (system_dialogs.request) return {};  // a connection is under way
  NativeMapNetworkDriveDialog& dialog = *system_dialogs.map_network_drive_dialog;
  Result<std::string> url = native_normalize_map_network_drive_folder(dialog.folder_text);
  if (!url) {
    report_network_connect_failure(dialog.folder_text, url.error());
    return {};
  }
  // No request starts on this path. The normalized address and the drive pass to the credentials
  // dialog, whose finish method starts the mount, and the connect dialog stays open beneath it.
  if (dialog.connect_using_different_credentials) {
    system_dialogs.network_credential_dialog = native_network_credential_dialog_for_map(*url, dialog.drive_letter);
    status.status_message = native_text("status.network_credentials_required");
    status.error_message.reset();
    return {};
  }
  dialog.error_text.reset();
  // The job holds its own copies of the address and the options, since it runs apart from the
  // window's state. The options are copied once more inside because the captured ones are const,
  // and the cancel flag of this run has to be set on them.
  NativeSystemRequestJob job = native_start_system_request(
      R::Mount, [url = *url, options = system_dialogs.server_options](const std::atomic<bool>& cancel) {
        NativeServerCommandOptions run = options;
        run.cancel = &cancel;
        return native_open_network_location(url, run);
      });
  // Target and drive travel with the job for the messages, which then do not depend on the
  // dialog's text when the result arrives.
  job.target = *url;
  job.drive = dialog.drive_letter;
  system_dialogs.request = std::move(job);
  return {};
}

void NativeQuillmereApp::cancel_map_network_drive_dialog() {
  // Only a plain mount is cancelled. An unmount or an e-mail running at that time keeps the slot
  // and finishes as usual.
  cancel_system_request(R::Mount);
  system_dialogs.map_network_drive_dialog.reset();
  status.status_message = native_text("status.map_network_drive_cancelled");
}

Status NativeQuillmereApp::finish_network_credential_dialog() {
  if (!system_dialogs.network_credential_dialog) {
    return fail(ErrorKind::InvalidInput, "no Network Credentials dialog to finish");
  }
  if (system_dialogs.request) return {};
  NativeNetworkCredentialDialog& dialog = *system_dialogs.network_credential_dialog;
  NativeNetworkCredentialRequest request;
  // The user name is trimmed, the password is not: "  anna " becomes "anna" and a name of spaces
  // alone is refused, while a password made of one space passes the empty test below.
  request.user_name = std::string(trim_unicode_whitespace(dialog.user_name));
  if (request.user_name.empty()) {
    dialog.error_text = "Enter a user name.";
    return {};
  }
  if (dialog.password.empty()) {
    dialog.error_text = "Enter a password.";
    return {};
  }
  // The request takes its own copy of the password, so wiping the dialog's field later does not
  // disturb the running job.
  request.target = dialog.target;
  request.password = dialog.password;
  request.remember = dialog.remember;
  dialog.error_text.reset();
  NativeSystemRequestJob job = native_start_system_request(
      R::MountWithCredentials,
      [request = std::move(request), options = system_dialogs.server_options](const std::atomic<bool>& cancel) {
        NativeServerCommandOptions run = options;
        run.cancel = &cancel;
        return native_open_network_location_with_credentials(request, run);
      });
  job.target = dialog.target;
  job.drive = dialog.drive;
  system_dialogs.request = std::move(job);
  return {};
}

void NativeQuillmereApp::cancel_network_credential_dialog() {
  cancel_system_request(R::MountWithCredentials);
  // The password field is wiped separately, because resetting the dialog ends only the dialog's
  // own state.
  native_wipe_password_field();
  system_dialogs.network_credential_dialog.reset();
  status.status_message = native_text("status.network_credentials_cancelled");
}

Status NativeQuillmereApp::finish_disconnect_network_drive_dialog() {
  if (!system_dialogs.disconnect_network_drive_dialog) {
    return fail(ErrorKind::InvalidInput, "no Disconnect Servers dialog to finish");
  }
  if (system_dialogs.request) return {};
  NativeDisconnectNetworkDriveDialog& dialog = *system_dialogs.disconnect_network_drive_dialog;
  if (!dialog.selected_path) {
    dialog.error_text = "select a network server to disconnect";
    return {};
  }
  // Copied because the job, its path and its label all need the root, and the dialog may be closed
  // before the unmount ends.
  const fs::path root = *dialog.selected_path;
  dialog.error_text.reset();
  NativeSystemRequestJob job = native_start_system_request(
      R::Unmount, [root, options = system_dialogs.server_options](const std::atomic<bool>& cancel) {
        NativeServerCommandOptions run = options;
        run.cancel = &cancel;
        return native_unmount_network_location(root, run);
      });
  job.path = root;
  job.label = native_disconnect_network_drive_label(root);
  system_dialogs.request = std::move(job);
  return {};
}

void NativeQuillmereApp::cancel_disconnect_network_drive_dialog() {
  system_dialogs.disconnect_network_drive_dialog.reset();
  status.status_message = native_text("status.disconnect_network_drive_cancelled");
}

// Closes the error dialog. Trying again starts no request by itself: it only sets the message, and
// a new attempt begins with a confirm in the connect or disconnect dialog.
void NativeQuillmereApp::finish_network_error_dialog(bool try_again) {
  if (!system_dialogs.network_error_dialog) return;
  // Read before the reset, which destroys the dialog that holds the kind.
  const bool disconnect = system_dialogs.network_error_dialog->kind == NativeNetworkErrorKind::Disconnect;
  system_dialogs.network_error_dialog.reset();
  if (try_again) {
    status.status_message =
        native_text(disconnect ? "status.disconnect_network_drive_retry" : "status.map_network_drive_retry");
  }
}

void NativeQuillmereApp::cancel_system_request(NativeSystemRequestKind kind) {
  // The kind must match, so that closing one dialog does not stop a request that belongs to
  // another.
  if (!system_dialogs.request || system_dialogs.request->kind != kind) return;
  // The job ends by itself (its program is killed); its result is dropped.
  if (system_dialogs.request->cancel) system_dialogs.request->cancel->store(true);
  // Frees the slot at once. The next confirm can start a new request without waiting for the
  // cancelled job to end, and take_system_request_result no longer finds the old one.
  system_dialogs.request.reset();
}

// -- The results of the requests, taken each frame

bool NativeQuillmereApp::take_system_request_result() {
  // Returns true only while a request is still running. No request and a result just taken both
  // give false.
  if (!system_dialogs.request) return false;
  // Two levels: an empty optional means the job has not finished, while a present Status tells
  // success or failure. Hence !result above the switch and !*result inside it.
  std::optional<Status> result = native_take_system_request_result(*system_dialogs.request);
  if (!result) return true;
  // The job is moved out and the slot cleared before the result is handled, so a request counts as
  // finished whichever branch is taken.
  const NativeSystemRequestJob job = std::move(*system_dialogs.request);
  system_dialogs.request.reset();
  // A mount or an unmount, done or not, may have changed GIO's shares.
  if (job.kind == R::Mount || job.kind == R::MountWithCredentials || job.kind == R::Unmount) {
    // The share is forgotten only when the unmount succeeded; the refresh follows in either case.
    if (job.kind == R::Unmount && *result) volumes.gio_network.forget(job.path);
    volumes.gio_network.refresh_after_change(now());
  }
  switch (job.kind) {
    case R::Email:
      // If the share dialog was closed while the e-mail request ran, its result is dropped without
      // a message, whether it succeeded or failed.
      if (!system_dialogs.share_dialog) break;
      if (!*result) {
        system_dialogs.share_dialog->error_text =
            native_share_email_error_text(system_dialogs.share_dialog->paths, result->error());
        break;
      }
      system_dialogs.share_dialog.reset();
      status.status_message = format_item_count(job.item_count, "status.action.shared_email");
      show_current_status_toast();
      status.error_message.reset();
      break;
    case R::Mount:
      // On failure the connect dialog stays open with its text, so the address can be corrected
      // and confirmed again.
      if (!*result) {
        report_network_connect_failure(job.target, result->error());
        break;
      }
      system_dialogs.map_network_drive_dialog.reset();
      status.status_message = native_format_text("status.mapped_to", {{"drive", job.drive}, {"target", job.target}});
      show_current_status_toast();
      status.error_message.reset();
      // Connecting reads the list of roots again to pick up the new share; disconnecting instead
      // takes its one root out of the list below.
      volumes.refresh_network_volume_roots();
      break;
    case R::MountWithCredentials:
      // Done before the result is looked at, so success and failure both pass through it. After a
      // failure the dialog stays open and only the password has to be typed again.
      if (system_dialogs.network_credential_dialog) {
        // The password goes after every attempt; the user name stays.
        system_dialogs.network_credential_dialog->wipe_password();
        native_wipe_password_field();
      }
      if (!*result) {
        if (system_dialogs.network_credential_dialog) {
          system_dialogs.network_credential_dialog->error_text = result->error().display_text();
        }
        status.status_message = native_text("status.network_credentials_failed");
        status.error_message = result->error().display_text();
        break;
      }
      // Both close, because the connect dialog was left open when it handed over to the
      // credentials dialog.
      system_dialogs.network_credential_dialog.reset();
      system_dialogs.map_network_drive_dialog.reset();
      status.status_message = native_format_text("status.mapped_to", {{"drive", job.drive}, {"target", job.target}});
      show_current_status_toast();
      status.error_message.reset();
      volumes.refresh_network_volume_roots();
      break;
    case R::Unmount:
      if (!*result) {
        // The disconnect dialog may have been closed while the unmount ran. The error dialog and
        // the status still report the failure, using the label kept on the job.
        if (system_dialogs.disconnect_network_drive_dialog) {
          system_dialogs.disconnect_network_drive_dialog->error_text = result->error().display_text();
        }
        system_dialogs.network_error_dialog = native_network_error_dialog_for_disconnect(job.label, result->error());
        status.status_message = native_text("status.network_disconnect_failed");
        status.error_message = result->error().display_text();
        break;
      }
      std::erase_if(volumes.network_volume_roots, [&](const fs::path& root) { return paths_equal(root, job.path); });
      // The selection is cleared only when the focus is on the removed root itself; a focus
      // elsewhere keeps it.
      if (state.focus_path && paths_equal(*state.focus_path, job.path)) state.clear_selection();
      forget_navigation_tree_volume(job.path);
      system_dialogs.disconnect_network_drive_dialog.reset();
      // A window inside the share has nothing left to show: it goes to Network.
      if (location_kind == NativeLocationKind::Folder && path_starts_with(state.current_path, job.path)) {
        navigate_network();
      }
      status.status_message = native_format_text("status.disconnected", {{"label", job.label}});
      show_current_status_toast();
      status.error_message.reset();
      break;
    case R::Eject: break;  // ejects have their own job (take_volume_eject_result)
  }
  return false;
}

bool NativeQuillmereApp::system_dialog_keeps_keyboard() const {
  // Open with, Share, Connect to Server and Disconnect close on Escape,
  // unless the credentials or the error dialog lies over them.
  const bool keeps = system_dialogs.open_with_dialog || system_dialogs.share_dialog ||
                     system_dialogs.map_network_drive_dialog || system_dialogs.disconnect_network_drive_dialog;
  return keeps && !system_dialogs.network_credential_dialog && !system_dialogs.network_error_dialog;
}

// The result tells whether a dialog holds the keyboard, not whether Escape was pressed: it is true
// on each frame such a dialog is on top. A matching Escape is taken out of the list, so later
// readers of these events do not act on it as well.
bool NativeQuillmereApp::take_system_dialog_keyboard(shell::InputEventList& events) {
  if (!system_dialog_keeps_keyboard()) return false;
  if (!take_escape(events)) return true;
  // One press closes one dialog, the first open one in this order. The last branch needs no test,
  // since system_dialog_keeps_keyboard has shown that at least one of the four is open.
  if (system_dialogs.open_with_dialog) {
    finish_open_with_dialog(false, true);
  } else if (system_dialogs.share_dialog) {
    finish_share_dialog(false, false, true);
  } else if (system_dialogs.map_network_drive_dialog) {
    cancel_map_network_drive_dialog();
  } else {
    cancel_disconnect_network_drive_dialog();
  }
  return true;
}

}  // namespace quillmere::native
