#pragma once
// The four navigation buttons at the start of the address row (Back,
// Forward, Up, Refresh): their items, the icon each draws (a texture when one
// is given, else a vector glyph drawn in place) and the hover highlight.

#include <imgui.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "native/commands/command.h"
#include "native/theme/visuals.h"
#include "native/toolbar/widget_response.h"

namespace quillmere::native {

struct NativeToolbarNavigationItem {
  NativeQuillmereCommand command;
  std::string label;  // localised; the hover tooltip
  std::string glyph;  // one character that stands for the icon in text
  bool enabled = true;
};

// Back, Forward, Up and Refresh, in that order; Refresh is always enabled.
std::array<NativeToolbarNavigationItem, 4> native_toolbar_navigation_items(bool back_enabled, bool forward_enabled,
                                                                           bool up_enabled);

// The glyph as the button's text, at 14 points.
struct NativeToolbarButtonLabel {
  std::string text;
  float size = 14;
};
NativeToolbarButtonLabel native_toolbar_navigation_button_label(const NativeToolbarNavigationItem& item);

// The strokes of a navigation command's vector glyph on a button of the
// given size centred on (cx, cy): each stroke a polyline, 1.35 points wide.
// Empty for any other command.
using NativeToolbarStroke = std::vector<ImVec2>;
std::vector<NativeToolbarStroke> native_toolbar_glyph_strokes(const NativeQuillmereCommand& command, float cx, float cy,
                                                              float width, float height);
inline constexpr float native_toolbar_glyph_stroke_width = 1.35f;

// A texture's drawn size: its longer side becomes 16 points, the aspect kept.
ImVec2 native_toolbar_icon_draw_size(float pixel_width, float pixel_height);

struct NativeToolbarButtonResponse {
  bool hovered = false;
  bool pressed = false;  // held down on it now
  bool clicked = false;
  ImVec2 min;
  ImVec2 max;
};

// Adds one button for the item (disabled when it is) with its tooltip and
// icon; the four navigation commands draw their icon over an empty button.
NativeToolbarButtonResponse native_add_toolbar_navigation_icon_button(const NativeToolbarNavigationItem& item,
                                                                      const std::optional<NativeIconTexture>& texture,
                                                                      float min_width, float min_height);

struct NativeToolbarButtonHoverStyle {
  std::optional<NativeColor> fill;
  float stroke_width = 1;
  NativeColor stroke_color;
  float margin = 0;  // the rectangle grows by it on every side (negative shrinks)
  float corner_radius = 0;
};

// The hover highlight: nothing without a style; otherwise the button's
// rectangle grown by the margin, filled when the style has a fill, then
// outlined outside its edge; the radius rounded and held within 0 to 255.
void paint_native_toolbar_button_hover(ImDrawList& draw, const NativeToolbarButtonResponse& response,
                                       const std::optional<NativeToolbarButtonHoverStyle>& style);

}  // namespace quillmere::native
