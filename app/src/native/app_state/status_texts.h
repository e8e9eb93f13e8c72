#pragma once
// The status bar's texts: the last status line, the last error (shown in
// place of the status line) and the toast raised from a status line.

#include <optional>
#include <string>
#include <utility>

#include "native/app_state/instant.h"

namespace quillmere::native {

struct NativeStatusTexts {
  std::optional<std::string> error_message;
  std::optional<std::string> status_message;
  // The text and the moment it was raised.
  std::optional<std::pair<std::string, NativeInstant>> toast;

  // A status line that replaces the last error.
  void show_status(std::string text) {
    status_message = std::move(text);
    error_message.reset();
  }
};

}  // namespace quillmere::native
