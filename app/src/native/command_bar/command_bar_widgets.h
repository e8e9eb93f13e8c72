#pragma once
// The command bar's widgets: the icon-only button of the six item commands,
// the icon-and-label button of New, the menu buttons of View, Filter and
// More (a button that opens its popup below it), and the 224 x 24 row the
// menus are made of. They share one sizing rule, one colour rule and the
// built-in icons; without a texture each paints a vector symbol.

#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "native/command_bar/command_bar_icons.h"
#include "native/command_bar/command_bar_items.h"
#include "native/toolbar/widget_response.h"

namespace quillmere::native {

// The icon and text colour: disabled (96, 96, 96); enabled, the theme's
// text colour of the pressed, hovered or idle state.
ImU32 native_command_bar_button_color(bool enabled, bool hovered, bool pressed);

// The icon of a command button (Cut ... Delete, New) or of a menu button.
std::optional<NativeCommandBarIconAssetId> native_command_bar_item_icon(const NativeCommandBarItem& item);

// The drawn size of an icon: its larger side `side` points, the aspect kept.
ImVec2 native_command_bar_icon_draw_size(float pixel_width, float pixel_height, float side = 16);

// Cut, Copy, Paste, Rename, Share, Delete: at least 32 x 26.
NativeWidgetResponse native_add_command_bar_icon_button(const NativeCommandBarItem& item,
                                                        const std::optional<NativeIconTexture>& texture);

// New: the label's width by 26, the icon 17 points from the left edge and
// the label 34 points in.
NativeWidgetResponse native_add_command_bar_vector_text_icon_button(const NativeCommandBarItem& item,
                                                                    const std::optional<NativeIconTexture>& texture);

// View, Filter, More: 32 (More) or the label's width by 26; a click (or
// the bar's keyboard pressing it) opens the popup below the button, which
// `contents` fills while it is open.
NativeWidgetResponse native_add_command_bar_vector_menu_button(const NativeCommandBarItem& item,
                                                               const std::optional<NativeIconTexture>& texture,
                                                               const std::function<void()>& contents,
                                                               bool pressed_from_keyboard = false);

// The fallback symbol of an item, in `color`, centred on `center`, for an
// icon box of `icon_size` points.
void native_paint_command_bar_vector_icon(ImDrawList& draw, NativeCommandBarIconAssetId icon, ImVec2 center,
                                          float icon_size, ImU32 color);

// One row of a menu: the label and, with a shortcut, its "Ctrl+…" text at
// the right edge; 224 x 24; true when an enabled row is clicked (pointer,
// keyboard or the accessibility bridge). A disabled row is greyed and inert.
bool native_command_bar_menu_button_widget(std::string_view label,
                                           const std::optional<std::string>& shortcut,
                                           bool enabled = true, std::optional<bool> selected = std::nullopt,
                                           NativeAccessibilityRole role = NativeAccessibilityRole::MenuItem,
                                           std::string_view accessibility_label = {});

// A row of a menu that opens a menu of its own beside it, with `contents`
// (the menu of a bar button that had no room on the bar). A row picked in
// it closes the whole menu.
void native_command_bar_submenu_row(std::string_view label, const std::function<void()>& contents);

}  // namespace quillmere::native
