// Every command of the window, whatever gave it (a key, a toolbar button, a
// double-click in the file view), goes one way: handle_ui_command runs
// perform_command, the one match over the commands, and shows its error.

#include "native/app/native_quillmere_app.h"
#include "native/file_list/keyboard_commands.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {

Status NativeQuillmereApp::perform_command(const NativeQuillmereCommand& command) {
  if (native_is_items_view_keyboard_command(command)) {
    Result<std::optional<std::filesystem::path>> landed = run_file_list_keyboard_command(command);
    if (!landed) return std::unexpected(landed.error());
  } else {
    switch (command.kind) {
      case NativeCommandKind::Back:
        if (Status done = go_back(); !done) return done;
        break;
      case NativeCommandKind::Forward:
        if (Status done = go_forward(); !done) return done;
        break;
      case NativeCommandKind::Up:
        if (Status done = go_up(); !done) return done;
        break;
      case NativeCommandKind::Open: {
        Result<NativeOpenedPath> opened = open_selected_path_with_browse_folders_policy_and_default_opener();
        if (!opened) return std::unexpected(opened.error());
        const std::string name = native_path_title(opened->path);
        status.status_message = opened->new_window_folder
                                    ? native_format_text("status.new_window_requested", {{"name", name}})
                                    : native_format_text("status.opened", {{"name", name}});
        break;
      }
      case NativeCommandKind::Refresh:
        if (Status done = refresh_current_folder(); !done) return done;
        break;
      default:
        // The features of the other commands are still to come; until
        // then they change nothing.
        return {};
    }
  }
  // Success clears the error line.
  status.error_message.reset();
  return {};
}

void NativeQuillmereApp::handle_ui_command(const NativeQuillmereCommand& command) {
  if (Status done = perform_command(command); !done) status.error_message = done.error().display_text();
}

}  // namespace quillmere::native
