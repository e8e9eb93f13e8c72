/*
 * Builds the complete set of texts for the shortcut error dialog from a path and an error, so that
 * drawing it needs neither of them again.
 */
#include "native/dialogs/shortcut_error_dialog.h"

#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {

NativeShortcutErrorDialog native_shortcut_error_dialog_for_io_error(const std::filesystem::path& path,
                                                                    const IoError& error) {
  NativeShortcutErrorDialog dialog;
  // The path becomes location text first and is then made visible, the same two steps that give
  // the location in Properties.
  dialog.target_text = native_visible_name_text(native_location_text(path));
  dialog.error_text = error.display_text();
  dialog.title = native_text("dialog.shortcut_error.title");
  dialog.heading = native_text("dialog.shortcut_error.heading");
  dialog.message = native_text("dialog.shortcut_error.message");
  dialog.target_label = native_text("dialog.shortcut_error.target");
  dialog.close_label = native_text("common.close");
  return dialog;
}

}  // namespace quillmere::native
