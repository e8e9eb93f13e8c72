#pragma once
// The window's menu bar as the keyboard drives it, as on Windows: pressing
// and letting go of Alt with nothing else between (or F10) shows it with
// the keyboard on its first menu, and hides it again; Alt with a menu's
// letter shows it with that menu open. While it has the keyboard, Left and
// Right move among the menus, Down, Up, Enter or Space open one, a menu's
// letter opens that one, Escape hides the bar; with a menu open, Left and
// Right open its neighbour and Escape closes it back to the bar. The open
// menu's own rows take Up, Down and Enter through the menus' keyboard
// (menu_keyboard.h). These rules are pure; app/menu_bar.cpp draws the bar.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/window_input.h"

namespace quillmere::native {

struct NativeMenuBarKeyboard {
  bool shown = false;
  std::size_t highlighted = 0;      // the menu the keyboard is on
  std::optional<std::size_t> open;  // the menu whose rows are open
  bool open_on_first_row = false;   // opened by a key: its first row is lit
  // Alt is held and nothing else was pressed since it went down.
  bool alt_alone = false;

  void show(std::size_t menu);
  void open_menu(std::size_t menu, bool from_keyboard);
  void hide();
};

// Reads the frame's events for the bar, in order, before anything is drawn,
// and takes out those it uses: while the bar is shown every key press (and
// typed text) is its own or its open menu's, so nothing behind acts on it;
// the open menu's Up, Down, Home, End, Tab, Enter and Space are left in for
// the menus' keyboard. `access_letters` are the menus' letters in order.
// A pointer press, the window losing the keyboard, or another key with Alt
// ends Alt's press alone; the window losing the keyboard hides the bar.
void native_take_menu_bar_keys(NativeMenuBarKeyboard& bar, shell::InputEventList& events,
                               std::span<const char> access_letters);

// A menu's title as drawn, and which bytes of it are underlined: the first
// place the access letter stands in the title (either case), else the
// letter in brackets after it, as "ファイル(F)".
struct NativeMenuBarTitle {
  std::string text;
  std::size_t underline_begin = 0;
  std::size_t underline_end = 0;
};
NativeMenuBarTitle native_menu_bar_title(std::string_view title, char access_letter);

}  // namespace quillmere::native
