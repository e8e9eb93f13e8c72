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

  // The outcome of finished file work ("3 items copied to Docs.") while it is
  // still the status line: the folder is read again after it, and what that
  // reading reports would otherwise replace it at once. Held until the next
  // command or move to another folder.
  std::optional<std::string> held_outcome;

  // A status line that replaces the last error.
  void show_status(std::string text) {
    status_message = std::move(text);
    error_message.reset();
  }
  // What a background reading of the folder reports ("Folder details
  // loaded."): the status line unless it shows the held outcome.
  void show_refresh_notice(std::string text) {
    if (held_outcome && status_message == held_outcome) return;
    status_message = std::move(text);
  }
};

}  // namespace quillmere::native
