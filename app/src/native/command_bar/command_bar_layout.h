#pragma once
// How the row under the title bar is shared at a text scale: the command
// bar's buttons, and the address and search controls after them. The bar
// keeps the labels of New, View and Filter while the whole bar fits the
// row, and shows their icons alone when it does not; buttons that even so do
// not fit go, from the last, into the "..." menu, which always stays; the
// address and search
// controls follow the bar on its line while they have their room there, and
// take a line of their own below it otherwise. Sizes are points at the
// scale (a size of the design at 100 % times the scale).

#include <array>
#include <span>

#include "native/command_bar/command_bar_items.h"

namespace quillmere::native {

// Between buttons, and around a separator: the line's 3 points and the
// spacing on both sides (at 100 %).
inline constexpr float native_command_bar_item_spacing = 4;
inline constexpr float native_command_bar_separator_width = 3;
// Separators follow the first button and the seventh.
inline constexpr std::array<std::size_t, 2> native_command_bar_separators_after = {0, 6};

// A button's width: an icon button 32; a labelled one the larger of its
// estimated width (native_command_bar_text_button_size_for_label) and the
// label's measured width + 46 (the icon and the margins); each at the scale.
float native_command_bar_button_width(const NativeCommandBarItem& item, float label_width, bool labels_shown,
                                      float scale);

// The bar's width: its buttons, the spacing between them and the two separators.
float native_command_bar_width(std::span<const NativeCommandBarItem> items, std::span<const float> label_widths,
                               bool labels_shown, float scale);
// The same for the first `shown` buttons and the last one (the "..." menu):
// a separator stands only between two buttons drawn side by side.
float native_command_bar_width(std::span<const NativeCommandBarItem> items, std::span<const float> label_widths,
                               bool labels_shown, std::size_t shown, float scale);

// Whether the bar draws the button at `index` with `shown` buttons before
// its "..." menu: the menu itself always.
inline bool native_command_bar_item_drawn(std::size_t index, std::size_t shown, std::size_t count) {
  return index < shown || index + 1 == count;
}

struct NativeCommandRowLayout {
  bool labels_shown = true;
  bool address_row_wrapped = false;  // the address and search controls have a line of their own
  bool search_row_wrapped = false;   // and the search box one more under them
  // The buttons drawn before the "..." menu; the others lead its menu.
  std::size_t shown_items = 0;
  float bar_width = 0;
  // The lines of the row: 1 to 3.
  int lines() const { return 1 + (address_row_wrapped ? 1 : 0) + (search_row_wrapped ? 1 : 0); }
};

// The navigation group before the address bar, and the least room of the
// address bar and of the search box's share beside it (at 100 %).
inline constexpr float native_address_row_navigation_width = 172;
inline constexpr float native_address_row_least_address_width = 190;
inline constexpr float native_address_row_least_search_width = 180;

// `row_width`: from the bar's start to the row's right edge. The address and
// search controls stay on the bar's line when what is left after the bar
// and a 2-point gap holds their navigation group and the least room of the
// address bar and the search box (172 + 270 at 100 %). On a line of their
// own, the search box moves to a further line when the row cannot hold the
// navigation group, the address bar's least room and the search box's
// (172 + 190 + 180 at 100 %), so that it is never squeezed out of the window.
NativeCommandRowLayout native_command_row_layout(std::span<const NativeCommandBarItem> items,
                                                 std::span<const float> label_widths, float row_width, float scale);

struct NativeAddressSearchWidths {
  float address = 0;
  float search = 0;      // the search box's share
  float search_box = 0;  // the box as drawn: its share less 16, at least 80
};

// The address and search controls' split of their row width, at 100 %:
// b = max(width - 172, 270), the search box's share min(max(b - 190, 80),
// 320), the address bar max(b - that, 190); every size at the scale.
NativeAddressSearchWidths native_address_search_widths(float row_width, float scale);
// With the search box on a line of its own: the address bar takes the row
// after the navigation group (at least 60 at the scale), the search box the
// whole of its line.
NativeAddressSearchWidths native_address_search_wrapped_widths(float row_width, float scale);

}  // namespace quillmere::native
