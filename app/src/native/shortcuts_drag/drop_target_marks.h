#pragma once
// The marks painted over a folder while a drag would drop onto it: the
// accent for a folder that takes the items, red for one that does not.
// Main thread, inside a frame of the toolkit.

#include <imgui.h>

#include "native/shortcuts_drag/drag_drop_state.h"

namespace quillmere::native {

// Whether the toolkit carries a drag of the window's own items.
bool native_window_drag_is_carried();

// A drop-target mark over `min`..`max`: its fill, then a 1.5-point outline.
void paint_native_drop_target_mark(ImDrawList& draw, const ImVec2& min, const ImVec2& max, float rounding,
                                   bool accepting);

// The mark of a navigation or folder-tree row (`min`..`max`) that files
// from another program hover: filled, corner radius 6, a 1.5-point outline
// inside its edge.
void paint_native_outside_drag_navigation_row_mark(ImDrawList& draw, const ImVec2& min, const ImVec2& max);

// The mark of a navigation or folder-tree row (`min`..`max`) while the
// window's own drag is held over its first 22 points: 14 points in from
// either side, corner radius 6, the accepting look. None when `skip` is set
// (the current or highlighted folder).
void paint_navigation_internal_drag_drop_target_feedback(ImDrawList& draw, const ImVec2& min, const ImVec2& max,
                                                         bool skip, const NativeDragDropState& drags);

}  // namespace quillmere::native
