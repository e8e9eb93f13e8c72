#pragma once
// The cycle of the keyboard's focus regions: App bar buttons, address bar,
// navigation pane (while shown), Items view, right-hand pane (while shown);
// and the cycle Tab walks, the same with the search box after the address
// bar (F6 passes over it, as on Windows).

#include "native/theme/focus_indicator.h"

namespace quillmere::native {

// The region after (or before) `current`, wrapping; from a region that is
// not in the cycle (its pane was hidden) the move starts at the Items view.
NativeFocusRegion native_next_focus_region(NativeFocusRegion current, bool forward, bool navigation_pane_shown,
                                           bool right_pane_shown);

// The controls Tab stops at: each region's own, and the search box.
enum class NativeTabStop : std::uint8_t {
  CommandBar,
  AddressBar,
  SearchBox,
  NavigationPane,
  ItemsView,
  PreviewOrDetailsPane,
};

// The stop of a region's control, and the region a stop lies in (the search
// box lies in the address bar's row).
NativeTabStop native_tab_stop_of(NativeFocusRegion region);
NativeFocusRegion native_focus_region_of(NativeTabStop stop);

// The stop after (Tab) or before (Shift+Tab) `current`, wrapping; a hidden
// pane is passed over, and from a stop whose pane was hidden the move
// starts at the Items view.
NativeTabStop native_next_tab_stop(NativeTabStop current, bool forward, bool navigation_pane_shown,
                                   bool right_pane_shown);

}  // namespace quillmere::native
