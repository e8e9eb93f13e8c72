#pragma once
// The window's dialogs that are not file operations' own: each is open
// exactly while its state is present (the file-operation dialogs keep theirs
// with the file operations).

#include <optional>

#include "native/context_menu/legacy_context_menu.h"
#include "native/dialogs/properties_dialog_view.h"
#include "native/dialogs/shortcut_error_dialog.h"

namespace quillmere::native {

struct NativeWindowDialogs {
  NativePropertiesDialogState properties;
  // The compatibility context menu or the compression formats list.
  std::optional<NativeLegacyContextMenuDialog> command_popup;
  // Set by the openers; the press that opened the menu at the pointer is not
  // a press outside it. Lasts one drawn frame.
  bool command_popup_just_opened = false;
  std::optional<NativeShortcutErrorDialog> shortcut_error_dialog;
};

}  // namespace quillmere::native
