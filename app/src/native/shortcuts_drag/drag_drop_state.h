#pragma once
// The window's drags: its own drag of items while the pointer moves, the
// request of a drag handed to other programs, and files dropped from
// another program that no folder has taken yet. Main thread only.

#include <imgui.h>

#include <cstddef>
#include <optional>

#include "clipboard/payload.h"
#include "native/dialogs/drag_requests.h"
#include "native/shortcuts_drag/drag_out.h"

namespace quillmere::native {

// The toolkit's payload type of the window's own drags. The payload itself
// is only a marker: the items are the window's `drag_payload`.
inline constexpr const char* native_drag_payload_type = "quillmere.items";

// A drag of the window's items while it runs, as the status bar and the
// drag label tell it: how many items and whether they are to be copied or
// moved.
struct NativeActiveDrag {
  DropEffect effect = DropEffect::Move;
  std::size_t count = 0;
  bool operator==(const NativeActiveDrag&) const = default;
};

struct NativeDragDropState {
  // Set when a drag of the selection starts; cleared by a drop, by handing
  // the drag over, or when a drop from outside is ignored.
  std::optional<DragDropPayload> drag_payload;
  std::optional<FinderExternalDragRequest> finder_drag_request;
  // Set in the frame files arrive; taken by the first folder whose
  // rectangle holds the drop position, else by the current folder, else
  // dropped at the end of that frame.
  std::optional<NativeExternalDropRequest> external_drop_request;
  // Where files dragged by another program are over the window, in points;
  // absent while none hover it. The pointer is that program's then: the
  // window's own pointer position does not follow it.
  std::optional<ImVec2> outside_drag_position;
  // A drag of the window's items that the desktop carries outside the
  // window: what is under the pointer (for the status bar), and the items,
  // which the window's own drag takes up again if it comes back.
  NativeDragOutState drag_out_state = NativeDragOutState::Idle;
  std::optional<DragDropPayload> dragged_out_payload;
  // Came back with the button still down: carried by the window, which
  // hands it out again only once it has seen the pointer inside.
  bool drag_out_returned = false;
  bool returned_drag_seen_inside = false;
};

}  // namespace quillmere::native
