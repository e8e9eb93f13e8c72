#pragma once
// The sort direction's icon after a Details header title: a chevron drawn
// in the title's colour (up for ascending, down for descending), placed
// after the title's estimated width so the header needs no text measuring.

#include <imgui.h>

#include <string_view>

#include "native/theme/focus_indicator.h"

namespace quillmere::native {

inline constexpr float native_details_sort_icon_side = 12;

// 7.5 points for each character below U+0080, 14 for every other one.
float native_details_header_estimated_title_width(std::string_view title);

// The icon's 12-point square: its left edge at title_x + ceil(estimated
// title width) + 5, centred on the cell's height.
NativeRect native_details_header_sort_icon_rect(const NativeRect& cell, float title_x, std::string_view title);

// Paints the chevron in `box`, clipped to `clip`.
void paint_native_details_sort_icon(ImDrawList& draw, const NativeRect& box, bool descending, ImU32 color,
                                    const NativeRect& clip);

}  // namespace quillmere::native
