#pragma once
// Files dragged out of the window to other programs of the X11 desktop, with
// the XDND protocol (versions 3 to 5), on the clipboard's own connection and
// thread (x11_clipboard.h):
//
//   clipboard->start_drag(offer, [] { wake_the_window(); });
//   ... clipboard->drag_state() while it runs, then
//   std::optional<DragOutEnd> end = clipboard->take_drag_end();
//
// The drag takes the pointer and the keyboard, owns XdndSelection with the
// offered targets, shows the offer's picture in a small window that follows
// the pointer, and speaks XDND to the top-level window under the pointer
// that is XdndAware. It ends when the button is let go, Escape is pressed,
// or the pointer comes back over the window the drag started in, which
// then carries on with the drag itself. No wait on another program is
// unbounded: a target that does not answer in time counts as one that
// refused.

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::platform {

// What lies under the pointer while a drag runs.
enum class DragOutState : std::uint8_t {
  Idle,             // no drag out runs
  OverXdndTarget,   // a program that speaks XDND
  OverPlainWindow,  // a window (or the desktop's background) that does not
};

// The picture that follows the pointer: unpremultiplied 8-bit RGBA, rows
// top to bottom; the pointer sits at (hot_x, hot_y) of it. `badge` is drawn
// in its top right corner when not empty (the item count).
struct DragOutImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  int hot_x = 0;
  int hot_y = 0;
  std::string badge;
};

struct DragOutTarget {
  std::string name;  // "text/uri-list", "UTF8_STRING", ...
  std::string data;
};

struct DragOutOffer {
  // The program's own top-level window: the pointer over it hands the drag
  // back, and it gets the button's release when the drag ends elsewhere.
  unsigned long origin_window = 0;
  std::vector<DragOutTarget> targets;  // the first three go in XdndEnter
  DragOutImage image;
  // XdndActionMove is offered besides XdndActionCopy only when set.
  bool allow_move = false;
};

enum class DragOutEndKind : std::uint8_t {
  Dropped,    // the target took the drop (see `finished`)
  Cancelled,  // Escape, or let go over a target that refused
  ReleasedOverPlainWindow,
  Returned,  // the pointer came back over the origin window
  Failed,    // the pointer could not be taken
};

struct DragOutEnd {
  DragOutEndKind kind = DragOutEndKind::Cancelled;
  // Dropped: the target reported the drop finished (XdndFinished), whether
  // it took the data, and the action it carried out (a move only when it
  // was offered and the target says so).
  bool finished = false;
  bool accepted = false;
  bool moved = false;
  // The pointer on the screen when it ended.
  int root_x = 0;
  int root_y = 0;
};

// XDND's time limits: for the target's answer to a position, and after the
// drop for its conversions and its XdndFinished.
inline constexpr int drag_out_status_wait_ms = 1000;
inline constexpr int drag_out_finish_wait_ms = 10000;

}  // namespace quillmere::platform
