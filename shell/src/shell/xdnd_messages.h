#pragma once
// The XDND messages of a drag from another program, read from the raw X11
// events SDL hands on as window-system events. SDL2 itself answers the
// messages and turns the drop into its drop events, but reports no hover.

#include <SDL_events.h>

#include <optional>

#include "shell/outside_drag_hover.h"

namespace quillmere::shell {

// Lets SDL queue the window-system events the hover needs: an XDND Enter,
// Position, Leave or Drop message; all others are dropped before they
// queue, so they wake no frame.
void keep_only_outside_drag_system_events();

// The message an event kept by the filter above carries. Read it while the
// event is current: SDL's copy of the X event lasts until the next poll.
std::optional<OutsideDragMessage> outside_drag_message_from_system_event(const SDL_Event& event);

}  // namespace quillmere::shell
