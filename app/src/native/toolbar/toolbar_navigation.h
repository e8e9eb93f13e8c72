#pragma once
// The toolbar: the Back, Forward, Up and Refresh buttons at the start of the
// address and search row, each an icon (a texture when one is ready, else a
// vector glyph), and the hover highlight the row paints around them.

#include <imgui.h>

#include <array>
#include <optional>
#include <string>

#include "native/commands/command.h"
#include "native/toolbar/widget_response.h"

namespace quillmere::native {

struct NativeToolbarNavigationItem {
  NativeQuillmereCommand command;
  std::string label;  // localised; the tooltip
  std::string glyph;  // the icon as one character: "<", ">", "^", "↻"
  bool enabled = true;
};

// Back, Forward, Up and Refresh, in this order; Refresh is always enabled.
std::array<NativeToolbarNavigationItem, 4> native_toolbar_navigation_items(bool back_enabled, bool forward_enabled,
                                                                           bool up_enabled);

// A button's hover highlight: an optional fill, an outline, and a margin by
// which the button's rectangle grows (negative: shrinks).
struct NativeToolbarButtonHoverStyle {
  std::optional<ImU32> fill;
  float stroke_width = 1;
  ImU32 stroke_color = 0;
  float margin = 0;
  float corner_radius = 0;
};

// Disabled: grey (96, 96, 96); else the text colour of the button's state.
ImU32 native_toolbar_icon_color(bool enabled, const NativeWidgetResponse& response);

// An empty button of at least the given size with the item's tooltip and,
// for the four navigation commands, the icon drawn on it.
NativeWidgetResponse native_add_toolbar_navigation_icon_button(const NativeToolbarNavigationItem& item,
                                                               const std::optional<NativeIconTexture>& texture,
                                                               float min_width, float min_height);

// The fill first, then the outline, on the rectangle grown by the margin;
// nothing without a style.
void paint_native_toolbar_button_hover(ImDrawList& draw, const NativeWidgetResponse& response,
                                       const std::optional<NativeToolbarButtonHoverStyle>& style);

}  // namespace quillmere::native
