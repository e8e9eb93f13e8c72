#pragma once
// Context menus opened from the keyboard: Shift+F10 or the Menu key asks
// for the menu of the focused region's item, which opens at that item once
// it is drawn (the view may first scroll it into view), on its first
// enabled row. The items area's menu is the file view's (the focused item,
// the selection, or empty space); the navigation pane's is the folder menu
// of the folder tree's focused row.

#include <imgui.h>

#include <filesystem>
#include <optional>

#include "shell/window_input.h"

namespace quillmere::native {

enum class NativeKeyboardMenuTarget : std::uint8_t { ItemsArea, NavigationFolder };

struct NativeKeyboardContextMenuRequest {
  NativeKeyboardMenuTarget target = NativeKeyboardMenuTarget::ItemsArea;
  std::filesystem::path item;  // the item (or folder) the menu opens at; empty: none
  // Frames to wait for the item to be drawn (counted down at each frame's
  // end); in the last the items area's menu opens at the view's corner, a
  // folder's not at all.
  int frames_left = 3;
};

struct NativeKeyboardContextMenuState {
  std::optional<NativeKeyboardContextMenuRequest> request;
  // Where the requested item was last drawn: the menu's top-left corner.
  std::optional<ImVec2> anchor;
};

// Shift+F10, or the Menu key with no modifier: the press is taken out of
// the events (with its release) and true is given.
bool native_take_context_menu_key(shell::InputEventList& events);

// Where a menu opened from the keyboard at an item drawn on `min`..`max`
// goes: under the item, a little in from its left edge.
ImVec2 native_keyboard_context_menu_anchor(ImVec2 min, ImVec2 max);

}  // namespace quillmere::native
