#pragma once
// What a command asks of the window after it ran, which only the window can
// carry out: files for the desktop's clipboard, text for it, a folder to
// open in a new window of the program, the closing of the window, and how
// many items the command created or changed. handle_ui_command carries them
// out in that order; every field starts empty. (Share opens its dialog,
// whose buttons carry out the request.)

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "clipboard/finder_pasteboard_plan.h"

namespace quillmere::native {

struct NativeCommandOutcome {
  // Items the command created or changed (shortcuts, pins, favorites, archives).
  std::optional<std::uint64_t> affected_count;
  // The files of Copy and Cut for the desktop's clipboard.
  std::optional<FinderPasteboardPlan> finder_pasteboard_plan;
  // Plain text for the system clipboard (Copy as path).
  std::optional<std::string> pasteboard_text;
  // A folder to open in a new window (a new process of the program).
  std::optional<std::filesystem::path> new_window_folder;
  // The window is to close; the next frame passes it to the window shell.
  bool close_window = false;

  bool operator==(const NativeCommandOutcome&) const = default;
};

}  // namespace quillmere::native
