#pragma once
// The Details and Icons toggle buttons at the right end of the status bar:
// the two items, which mode a click chooses, and how one button is drawn
// (a tinted icon texture, else a small vector glyph).

#include <imgui.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "native/file_list/file_view_mode.h"
#include "native/toolbar/widget_response.h"

namespace quillmere::native {

struct NativeStatusBarViewModeItem {
  std::string glyph;  // the icon as one character of text
  std::string label;  // localised, the tooltip
  NativeFileViewMode mode;
  bool selected = false;
};

// Details ("▤"), then Icons ("▦", standing for Large icons); Icons is
// selected in any of the four icon sizes.
std::array<NativeStatusBarViewModeItem, 2> native_status_bar_view_mode_items(NativeFileViewMode current);

// What a click on the item chooses: Details; for Icons, Large icons when an
// icon size already shows, else the preferred icon size.
NativeFileViewMode native_status_bar_view_mode_choice(const NativeStatusBarViewModeItem& item,
                                                      NativeFileViewMode current,
                                                      NativeFileViewMode preferred_icon_mode);

// The buttons' icons in the status bar's icon cache.
enum class NativeStatusBarViewModeIconAssetId { Details = 0, LargeIcons = 1 };
std::string_view native_status_bar_view_mode_icon_asset_name(NativeStatusBarViewModeIconAssetId id);

// Adds the button at the cursor: 20 x 20 points for the Details and Large
// icons items (the texture tinted with the text colour of the button's
// state, else the glyph drawn in it), a text button of the glyph for any
// other item. The label is the tooltip.
NativeWidgetResponse native_add_status_bar_view_mode_button(const NativeStatusBarViewModeItem& item,
                                                           std::optional<NativeIconTexture> texture);

// The drawn glyphs around the centre (cx, cy), in points.
void paint_native_status_bar_details_glyph(ImDrawList& draw, ImVec2 centre, ImU32 color);
void paint_native_status_bar_icons_glyph(ImDrawList& draw, ImVec2 centre, ImU32 color);

}  // namespace quillmere::native
