#pragma once
// The rows of the context menus, drawn by hand rather than with the
// toolkit's menu items: a list row (icon or glyph, label, shortcut) and an
// icon button of the compact strip at the top of the file-list menu.

#include <imgui.h>

#include <optional>
#include <string_view>
#include <vector>

#include "native/context_menu/context_menu_items.h"
#include "native/toolbar/widget_response.h"

namespace quillmere::native {

inline constexpr float native_context_menu_width = 224;
inline constexpr float native_context_menu_row_height = 24;
inline constexpr float native_context_menu_compact_height = 28;

// 224 x 24: the icon (or glyph) centred 18 points in, the label from 52,
// the shortcut 14 points from the right edge. An enabled row senses clicks
// (the pointer, the keyboard's activation, the accessibility bridge) and
// highlights on hover with its label as tooltip; a disabled one is weak
// and inert.
// `width` is the menu's (see native_context_menu_list_width).
NativeWidgetResponse native_add_context_menu_list_row_button(const NativeContextMenuVisualItem& item,
                                                             const std::optional<NativeIconTexture>& icon,
                                                             float width = native_context_menu_width);

// The width of a menu of these rows in the current font: 224 points, or
// more when a label and its shortcut would not fit side by side (a long
// translation, a long key name), so that no label is cut short.
float native_context_menu_list_width(const std::vector<NativeContextMenuVisualItem>& rows);

// One of `count` buttons sharing the menu's `width` (224 points unless its
// rows need more), 28 high; the icon box is the
// width minus 8 within 12 to 22; without a texture the five commands of the
// strip draw their pictogram, any other its glyph.
NativeWidgetResponse native_add_context_menu_compact_row_button(const NativeContextMenuCompactCommand& command,
                                                                std::size_t count,
                                                                const std::optional<NativeIconTexture>& icon,
                                                                float width = native_context_menu_width);

// The compact button's size and icon box for `count` buttons.
float native_context_menu_compact_button_width(std::size_t count, float width = native_context_menu_width);
float native_context_menu_compact_icon_box(float button_width);

// The look of every menu window of the bar and the context menus, set
// around the call that begins the popup: Windows 11's rounded corners and
// narrow margins, at least 224 points of rows wide.
class NativeMenuWindowLook {
 public:
  NativeMenuWindowLook();
  ~NativeMenuWindowLook() { end(); }
  // Called right after the popup's Begin (the window has read the style).
  void end();
  NativeMenuWindowLook(const NativeMenuWindowLook&) = delete;
  NativeMenuWindowLook& operator=(const NativeMenuWindowLook&) = delete;

 private:
  bool pushed_ = true;
};

// Where a menu of `size` opened at `wanted` (its top-left corner) goes so
// that it lies inside the area: where it would cross the right or bottom
// edge it opens to the left of or above that point instead, and it never
// starts before the area's top-left corner.
ImVec2 native_menu_top_left_inside(ImVec2 wanted, ImVec2 size, ImVec2 area_min, ImVec2 area_max);

// Whether the current font has every character of the text: a glyph the
// fonts lack is left out rather than drawn as the replacement mark.
bool native_font_draws(std::string_view text);

// The symbol of a row without an icon texture, centred on `centre`: its
// glyph, or where the fonts lack it (Copy's) the command's outline
// pictogram in a box of `box` points. False when there is neither.
bool native_draw_context_menu_row_symbol(ImDrawList& draw, NativeCommandKind kind, std::string_view glyph,
                                         ImVec2 centre, float box, ImU32 color);

}  // namespace quillmere::native
