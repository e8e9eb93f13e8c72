#pragma once
// The body of the compatibility context menu's window, and the test of a
// press outside it that closes it.

#include <imgui.h>

#include <optional>

#include "native/context_menu/legacy_context_menu.h"

namespace quillmere::native {

struct NativeLegacyContextMenuAnswer {
  std::optional<NativeQuillmereCommand> picked;  // a later pick in the frame replaces it
  bool cancelled = false;
};

// At the pointer (`at_pointer`) the rows alone; centred, the prompt above
// them and Cancel below.
NativeLegacyContextMenuAnswer show_legacy_context_menu_dialog(const std::vector<NativeContextMenuItem>& items,
                                                              bool at_pointer);

// Whether a press of this frame closes the menu: the window was shown, a
// pointer button was pressed, the menu was not opened this frame and the
// press lies outside the window's rectangle (its edges count as inside).
bool native_legacy_context_menu_outside_press(bool window_shown, bool opened_this_frame, bool pointer_pressed,
                                              std::optional<ImVec2> press_position, ImVec2 window_min,
                                              ImVec2 window_max);

}  // namespace quillmere::native
