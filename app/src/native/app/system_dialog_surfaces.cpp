// The system dialogs in the frame's order (dialog_frame.h): each window is
// drawn from its state (or a working copy) and finished right after it from
// what its body reported.

#include <imgui.h>

#include "native/app/native_quillmere_app.h"
#include "native/dialogs/dialog_frame.h"
#include "native/folder_options/folder_options_dialog_view.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

using D = NativeDialogKind;

}  // namespace

void NativeQuillmereApp::show_folder_options_window() {
  if (!system_dialogs.folder_options_dialog) return;
  // The body edits a copy; Cancel drops this frame's edits with the dialog.
  NativeFolderOptionsDialog working = *system_dialogs.folder_options_dialog;
  NativeFolderOptionsDialogAnswer answer;
  if (native_begin_dialog_window(D::FolderOptions, working.title)) {
    answer = show_folder_options_dialog(working, search_box.search_history.empty());
  }
  native_end_dialog_window(D::FolderOptions);
  if (answer.cancel) {
    cancel_folder_options_dialog();
  } else {
    system_dialogs.folder_options_dialog = std::move(working);
    if (answer.ok || answer.apply) {
      if (Status applied = apply_folder_options_dialog(); !applied) {
        status.error_message = applied.error().display_text();
      } else if (answer.ok) {
        system_dialogs.folder_options_dialog.reset();
      }
    }
  }
  if (answer.clear_icon_cache) {
    if (Status cleared = clear_icon_cache(); !cleared) status.error_message = cleared.error().display_text();
  }
  if (answer.clear_search_history) {
    clear_search_history();
    show_current_status_toast();
  }
}

}  // namespace quillmere::native
