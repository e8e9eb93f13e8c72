#pragma once
// The breadcrumb bar's pieces: the chevron between segments, the ellipsis
// button that stands for hidden segments, and the painting of a segment
// button over an area already allocated.

#include <imgui.h>

#include <optional>
#include <string>

#include "native/toolbar/toolbar_navigation.h"
#include "native/toolbar/widget_response.h"

namespace quillmere::native {

enum class NativeBreadcrumbIconAssetId : std::uint8_t { Ellipsis, Separator };

// At 100 %; every size grows with the text scale.
inline constexpr float native_breadcrumb_bar_height = 28;
inline constexpr float native_breadcrumb_segment_height = 26;
// Half of a segment's 20 points beside its label.
inline constexpr float native_breadcrumb_segment_text_margin = 10;
// The margins of a segment whose label is shortened.
inline constexpr float native_breadcrumb_shortened_text_margin = 4;

// A 10 × 28 area with the separator icon (8 points, weak text colour), or a
// chevron of two strokes of the same height without one.
void native_add_breadcrumb_separator_icon(const std::optional<NativeIconTexture>& texture);

// A textless button of at least 30 × 26 with the tooltip, showing the
// ellipsis icon (12 points) or three dots.
NativeWidgetResponse native_add_breadcrumb_ellipsis_icon_button(const std::string& tooltip,
                                                                const std::optional<NativeIconTexture>& texture);

// The segment's background (pressed, else hovered: fill and outline on the
// rectangle shrunk by 1, radius 4) and its label centred, or its start and
// "…" when it is wider than the rectangle less its margins; nothing when the
// rectangle is not visible.
void native_paint_breadcrumb_segment_button(ImDrawList& draw, ImVec2 min, ImVec2 max, const std::string& label,
                                            bool hovered, bool pressed,
                                            const std::optional<NativeToolbarButtonHoverStyle>& style);

// The style a segment takes in its state: the pressed or hovered widget's
// fill and a 1-point outline in its foreground colour; none when idle.
std::optional<NativeToolbarButtonHoverStyle> native_breadcrumb_segment_style(bool hovered, bool pressed);

}  // namespace quillmere::native
