#pragma once
// What a command asks of the window after it ran, which only the window can
// carry out: text for the system clipboard, a folder to open in a new window
// of the program, the closing of the window, and how many items the command
// created or changed. handle_ui_command carries them out in that order; every
// field starts empty.
//
// The clipboard's files (Cut, Copy) and a share request come with the
// clipboard and sharing features, each with the step that carries it out.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillmere::native {

struct NativeCommandOutcome {
  // Items the command created or changed (shortcuts, pins, favorites, archives).
  std::optional<std::uint64_t> affected_count;
  // Plain text for the system clipboard (Copy as path).
  std::optional<std::string> pasteboard_text;
  // A folder to open in a new window (a new process of the program).
  std::optional<std::filesystem::path> new_window_folder;
  // The window is to close; the next frame passes it to the window shell.
  bool close_window = false;

  bool operator==(const NativeCommandOutcome&) const = default;
};

}  // namespace quillmere::native
