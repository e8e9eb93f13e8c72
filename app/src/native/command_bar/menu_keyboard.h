#pragma once
// The keyboard in an open menu (the command bar's menus, the context
// menus, the compatibility menu): one row highlighted, moved by the arrow
// keys and picked with Enter or Space. The toolkit's own keyboard
// navigation is off, so the menu keeps the row itself: the menu's drawing
// opens a scope, and each row widget asks it whether it is the highlighted
// row and whether the keyboard picked it.

#include <imgui.h>

#include <optional>
#include <vector>

#include "native/command_bar/command_surface_keys.h"

namespace quillmere::native {

// One menu is open at a time; this follows it from frame to frame.
struct NativeMenuKeyboardState {
  ImGuiID menu = 0;  // the menu window the rows below belong to
  std::optional<std::size_t> highlighted;
  std::vector<NativeKeyboardRow> rows;  // as drawn in the last frame
  // The key taken for the menu before the frame was drawn.
  std::optional<NativeSurfaceKey> pending;
  // Opened from the keyboard: its first enabled row is highlighted.
  bool highlight_first = false;
  // The keyboard moved last: its row is lit, not the one a resting pointer
  // is over. The pointer moving gives the look back to the pointer.
  bool keyboard_leads = false;
  bool drawn = false;  // a menu was drawn in this frame

  // At the start of a frame: whether the menu drawn in the last frame is
  // still open (`any_menu_open`: the window has a menu open now, the pick
  // of a row having closed it at once); when not, it is forgotten.
  bool still_open(bool any_menu_open);
};

// Opened in a menu's window, around the drawing of all its rows (after the
// toolkit's Begin of the pop-up): applies the pending key, then keeps the
// rows drawn for the next one.
class NativeMenuKeyboardScope {
 public:
  explicit NativeMenuKeyboardScope(NativeMenuKeyboardState& state);
  ~NativeMenuKeyboardScope();
  NativeMenuKeyboardScope(const NativeMenuKeyboardScope&) = delete;
  NativeMenuKeyboardScope& operator=(const NativeMenuKeyboardScope&) = delete;

  // The next row: whether it is lit (painted as hovered), whether it is the
  // row Enter picks, and whether the keyboard picked it.
  struct Row {
    bool lit = false;
    bool highlighted = false;
    bool activated = false;
  };
  Row add_row(bool enabled, bool in_strip);
  // For a widget that paints its background as it is added.
  struct Look {
    bool keyboard_lit = false;         // the keyboard lights the next row
    bool pointer_hover_lights = true;  // the pointer's hover may light it
  };
  Look next_row_look() const;

 private:
  NativeMenuKeyboardState& state_;
  NativeMenuKeyboardScope* outer_;
  std::optional<std::size_t> activated_;
  std::vector<NativeKeyboardRow> drawing_;
  bool previous_in_strip_ = false;
  bool pointer_moved_ = false;
  bool row_hovered_ = false;
};

// Called by a row widget right after its toolkit item was added (the item
// senses the pointer): its place among the open menu's rows. The buttons
// of a strip side by side (the items menu's compact row) are `in_strip`:
// they share one line, walked with Left and Right. The pointer moving onto
// an enabled row takes the highlight to it, so the keyboard goes on from
// there; moving off the rows it clears it. Outside a menu's scope a row is
// lit while hovered and nothing is picked.
NativeMenuKeyboardScope::Row native_menu_keyboard_row(bool enabled, bool in_strip = false);

// How the row about to be added is lit.
NativeMenuKeyboardScope::Look native_menu_keyboard_next_row_look();

}  // namespace quillmere::native
