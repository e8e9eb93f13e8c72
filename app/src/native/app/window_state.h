#pragma once
// What the application keeps of the window shell's state: the last title
// sent, the requests the next frame passes to the shell (close, full
// screen), and the window's own services a command's outcome uses (the
// system clipboard's text, a new window of the program) and its clock, each
// replaceable so that a test can record what the window was asked.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "io_error.h"
#include "native/app_state/instant.h"

namespace quillmere::native {

struct NativeWindowState {
  std::optional<std::string> window_title_sent;
  // A command asked to close the window; the next frame tells the shell.
  bool close_requested = false;
  // Full screen as far as the window knows, and the state to send next frame.
  bool fullscreen = false;
  std::optional<bool> fullscreen_request;

  // Writes plain text to the system clipboard; none until the shell gives one.
  std::function<Status(const std::string&)> write_clipboard_text;
  // Where the window was on the screen at the last frame, if the shell knows.
  std::optional<std::pair<int, int>> position;
  // Starts the program again on the folder, its window's top left at the
  // position given (none: the display's centre).
  std::function<Status(const std::filesystem::path&, std::optional<std::pair<int, int>>)> open_new_window;
  // Work the first frame does not need (the network shares' read over
  // D-Bus, Git's placeholders, the thumbnails' workers, the decoding of the
  // rows' icons) waits until that frame is on screen, so that its threads and child processes do not
  // share the processor with the window's start. The program's window holds
  // it; a window made without (a test's) starts it at once.
  bool holding_work_for_first_frame = false;
  bool first_frame_begun = false;
  // A start folder larger than its first part: the listing's job for the
  // rest of its names waits with that work (its threads would share the
  // processor with the first frame's).
  std::optional<std::filesystem::path> held_folder_listing;
  // Meanwhile the rows' icon decodes wait here, and their runner with them.
  std::vector<std::function<void()>> held_icon_decodes;
  std::function<void(std::function<void()>)> icon_decode_runner;
  // The clock of every timed step.
  std::function<NativeInstant()> clock = [] { return std::chrono::steady_clock::now(); };
};

}  // namespace quillmere::native
