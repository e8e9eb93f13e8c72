#pragma once
// The controls at the right end of the title bar: the update badge, the
// theme toggle (a sun in the dark theme, else a moon), the preview-pane and
// navigation-pane toggles, and the caption area that fills the rest of the
// row; and the room the tab bar leaves at its left end for the window's own
// buttons.

#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "native/commands/command.h"
#include "native/toolbar/widget_response.h"
#include "native/update/update_state.h"

namespace quillmere::native {

// One icon button of the title bar, built every frame.
struct NativeTitlebarButtonItem {
  NativeQuillmereCommand command;
  std::string label;  // fixed English: "Switch to dark mode", "Hide preview pane", ...
  std::string tooltip;
  ImVec2 size{32, 30};  // at least
  float icon_size = 17;
  float stroke_width = 1.45f;
  // Theme: the dark theme is set (a sun). Panes: the pane is shown (filled).
  bool active = false;
};

// The moon's crescent: 18 points along the arc, and 18 along the inner curve
// that bulges towards it; `center` is the button's centre, `icon_size` the
// glyph's square.
std::vector<ImVec2> native_titlebar_moon_icon_outer_points(ImVec2 center, float icon_size);
std::vector<ImVec2> native_titlebar_moon_icon_inner_points(ImVec2 center, float icon_size);

// Nothing without update activity; else the framed label in the link colour,
// clickable while an update is offered or the last download failed.
std::optional<NativeWidgetResponse> native_add_titlebar_update_badge(const NativeUpdateState& update);
NativeWidgetResponse native_add_titlebar_theme_toggle_button(const NativeTitlebarButtonItem& item);
NativeWidgetResponse native_add_titlebar_preview_pane_toggle_button(const NativeTitlebarButtonItem& item);
NativeWidgetResponse native_add_titlebar_navigation_pane_toggle_button(const NativeTitlebarButtonItem& item);

// The remaining width of the row, 30 points high (at 100 %), sensing clicks and drags;
// nothing when no width is left. Hidden from assistive technology.
std::optional<NativeWidgetResponse> native_add_titlebar_caption_response(float available_width);

// Where the window's own close and zoom buttons sit inside the title bar, in
// window points, when the window shell draws them in the content.
struct NativeTitlebarWindowButtons {
  float close_button_x = 0;  // the close button's left inset
  float zoom_button_right_edge = 0;
};

// Room for the window's buttons, + 8 points, at the toolkit's zoom factor
// (at least 1); none when the window manager draws them in its own frame
// (none given), 86 points when their frames cannot be read.
float native_titlebar_tab_bar_leading_space(const std::optional<NativeTitlebarWindowButtons>& buttons,
                                            float zoom_factor);

}  // namespace quillmere::native
