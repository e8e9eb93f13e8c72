#pragma once
// Where the keyboard is: the focused region of the window and a pending
// request that the region's drawing takes in its next frame; and what the
// keyboard handler is told of the frame's text fields and modifiers.

#include <optional>

#include "native/theme/focus_indicator.h"
#include "shell/window_input.h"

namespace quillmere::native {

struct NativeKeyboardFocusState {
  NativeFocusRegion focus_region = NativeFocusRegion::ItemsView;
  std::optional<NativeFocusRegion> focus_request;
};

// Computed by the drawing code just before the keys are read.
struct NativeKeyboardInputContext {
  bool search_box_focus = false;  // the search box has or had the keyboard this frame
  bool text_edit_focus = false;   // any text field has the keyboard
  bool query_focus = false;       // the search box has or had it while it holds a query
  shell::Modifiers modifiers;     // held now
};

}  // namespace quillmere::native
