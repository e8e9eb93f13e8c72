#pragma once
// The cycle of the keyboard's focus regions: App bar buttons, address bar,
// navigation pane (while shown), Items view, right-hand pane (while shown).

#include "native/theme/focus_indicator.h"

namespace quillmere::native {

// The region after (or before) `current`, wrapping; from a region that is
// not in the cycle (its pane was hidden) the move starts at the Items view.
NativeFocusRegion native_next_focus_region(NativeFocusRegion current, bool forward, bool navigation_pane_shown,
                                           bool right_pane_shown);

}  // namespace quillmere::native
