/*
 * Releases and grabs the pointer on the window's own X11 connection, which SDL supplies; with a
 * null window or another window system nothing is done.
 */
#include "shell/pointer_hand_off.h"

// Last: Xlib's macros (Status, None, Bool) would rename other names.
#include <SDL_syswm.h>

namespace quillmere::shell {
namespace {

Display* x11_display_of(SDL_Window* window, Window* x11_window) {
  SDL_SysWMinfo info;
  // SDL checks the version filled in here, and the query fails without it.
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  if (x11_window != nullptr) *x11_window = info.info.x11.window;
  return info.info.x11.display;
}

}  // namespace

std::optional<unsigned long> x11_window_id(SDL_Window* window) {
  Window id = 0;
  if (x11_display_of(window, &id) == nullptr) return std::nullopt;
  return static_cast<unsigned long>(id);
}

void let_go_of_window_pointer(SDL_Window* window) {
  Display* display = x11_display_of(window, nullptr);
  if (display == nullptr) return;
  XUngrabPointer(display, CurrentTime);
  // Xlib buffers requests: unflushed, the ungrab could stay unsent while the other connection
  // tries its own grab.
  XFlush(display);
}

void take_back_window_pointer(SDL_Window* window) {
  Window id = 0;
  Display* display = x11_display_of(window, &id);
  if (display == nullptr) return;
  // The pointer events SDL's own capture asks for.
  XGrabPointer(display, id, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
               GrabModeAsync, None, None, CurrentTime);
  XFlush(display);
}

}  // namespace quillmere::shell
