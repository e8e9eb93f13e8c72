#pragma once
// The sort direction's icon after a Details header title: a chevron drawn
// in the title's colour (up for ascending, down for descending), placed
// after the title.

#include <imgui.h>

#include "native/theme/focus_indicator.h"

namespace quillmere::native {

inline constexpr float native_details_sort_icon_side = 12;

// The icon's 12-point square: its left edge 5 points past the title's
// drawn width (rounded up), centred on the cell's height. The title is
// measured: an estimate by character count falls short of the face's real
// advances and put the icon on the title's last letters.
NativeRect native_details_header_sort_icon_rect(const NativeRect& cell, float title_x, float title_width,
                                                float scale = 1);

// Paints the chevron in `box`, clipped to `clip`.
void paint_native_details_sort_icon(ImDrawList& draw, const NativeRect& box, bool descending, ImU32 color,
                                    const NativeRect& clip);

}  // namespace quillmere::native
