#pragma once
// Where the label that follows the pointer during a drag of the window's
// items lies: 14 points right of and below the pointer, the text's size
// with 10 points across and 6 down on each side, moved back inside the
// content area where it would leave it on the right or at the bottom.

#include <imgui.h>

#include "native/theme/focus_indicator.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

NativeRect native_drag_label_rect(ImVec2 pointer, ImVec2 text_size, const NativeRect& clip);
// Where the label's text starts inside its box.
ImVec2 native_drag_label_text_origin(const NativeRect& box);

// The label's outline, (0, 120, 215).
inline constexpr NativeColor native_drag_label_outline{0, 120, 215, 255};

}  // namespace quillmere::native
