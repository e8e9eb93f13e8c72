#pragma once
// The error dialog of a shortcut file whose target cannot be opened: its
// texts are resolved in the interface language when it is made.

#include <filesystem>
#include <string>

#include "io_error.h"

namespace quillmere::native {

struct NativeShortcutErrorDialog {
  std::string target_text;  // display text of the shortcut's path
  std::string error_text;   // display text of the error
  std::string title;
  std::string heading;
  std::string message;
  std::string target_label;
  std::string close_label;
};

NativeShortcutErrorDialog native_shortcut_error_dialog_for_io_error(const std::filesystem::path& path,
                                                                    const IoError& error);

}  // namespace quillmere::native
