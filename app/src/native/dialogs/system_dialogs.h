#pragma once
// The window's system dialogs: View Options, Open with, Share, the network
// server dialogs and About. Each is open exactly while its state is present
// (About: while its flag is set).

#include <optional>

#include "native/folder_options/folder_options_dialog.h"

namespace quillmere::native {

struct NativeSystemDialogs {
  std::optional<NativeFolderOptionsDialog> folder_options_dialog;
  bool about_dialog_open = false;
};

}  // namespace quillmere::native
