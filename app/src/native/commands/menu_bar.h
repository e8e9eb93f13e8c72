#pragma once
// The menu bar's contents as data: five menus (File, Edit, View, Window,
// Help), each item with its label, command and key equivalent, in the
// interface language. A desktop with a global menu bar builds its menus from
// these, and the window draws its own from them (app/menu_bar.cpp, shown on
// Alt or F10); the chosen item's tag reaches the frame loop through the menu
// command queue (menu_command_queue.h).

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "native/commands/command.h"
#include "native/commands/keyboard_shortcut.h"

namespace quillmere::native {

struct NativeMacosSystemMenuItem {
  std::string label;
  // None for the three heading items of the View menu.
  std::optional<NativeQuillmereCommand> command;
  // The command's shortcut, whose key equivalent the item shows; none where
  // the menu attaches none (Undo, Redo, New Text Document, the headings).
  std::optional<NativeCommandKeyboardShortcut> shortcut;
  // False only for the items without a command.
  bool enabled = true;
};

struct NativeMacosSystemMenuGroup {
  std::string title;
  // The letter that opens the menu with Alt, underlined in its title: the
  // English title's first letter in every language.
  char access_letter = 0;
  std::vector<NativeMacosSystemMenuItem> items;
};

// The five menus, in order, titles and labels in the current language.
std::vector<NativeMacosSystemMenuGroup> native_macos_system_menu_groups();

// The menus' access letters, in order (read without a language's texts).
std::span<const char> native_macos_system_menu_access_letters();

// A group whose title a main menu already shows is left out when the menus
// are installed into it, so that no menu appears twice.
std::vector<NativeMacosSystemMenuGroup> native_macos_system_menu_groups_to_install(
    const std::vector<std::string>& existing_titles);

}  // namespace quillmere::native
