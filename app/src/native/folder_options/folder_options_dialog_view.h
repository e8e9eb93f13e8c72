#pragma once
// The View Options dialog's body: the tab row, the current tab's page and
// the OK, Cancel and Apply row. It edits the working copy it is given and
// reports the buttons; the window acts on them after the window.

#include "native/folder_options/folder_options_dialog.h"

namespace quillmere::native {

struct NativeFolderOptionsDialogAnswer {
  bool ok = false;
  bool cancel = false;
  bool apply = false;
  bool clear_icon_cache = false;
  bool clear_search_history = false;
};

// The content measures of the body, in points.
inline constexpr float native_folder_options_min_width = 520;
inline constexpr float native_folder_options_page_height = 360;
inline constexpr float native_folder_options_wrap_width = 456;

NativeFolderOptionsDialogAnswer show_folder_options_dialog(NativeFolderOptionsDialog& dialog,
                                                           bool search_history_empty);

}  // namespace quillmere::native
