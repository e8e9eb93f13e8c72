#pragma once
// The window's pointer handed to a drag out of the window, which another
// display connection carries on (platform/x11_drag_source.h), and taken
// back when the drag comes back over the window.

#include <SDL_video.h>

#include <optional>

namespace quillmere::shell {

// The X11 window of `window`; none off X11.
std::optional<unsigned long> x11_window_id(SDL_Window* window);

// While a button is down the window's connection holds the pointer (the
// button's own grab, and SDL's capture); another connection can only take
// it once it is let go.
void let_go_of_window_pointer(SDL_Window* window);

// The button is still down and the drag is the window's again: the window
// follows the pointer past its edges once more, and gets the release.
void take_back_window_pointer(SDL_Window* window);

}  // namespace quillmere::shell
