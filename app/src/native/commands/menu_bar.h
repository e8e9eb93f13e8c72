#pragma once
// The menu bar's contents as data: five menus (File, Edit, View, Window,
// Help), each item with its label, command and key equivalent, in the
// interface language. A desktop with a global menu bar builds its menus from
// these; the chosen item's tag reaches the frame loop through the menu
// command queue (menu_command_queue.h). This system draws no menu bar.

#include <optional>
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
  std::vector<NativeMacosSystemMenuItem> items;
};

// The five menus, in order, titles and labels in the current language.
std::vector<NativeMacosSystemMenuGroup> native_macos_system_menu_groups();

// A group whose title a main menu already shows is left out when the menus
// are installed into it, so that no menu appears twice.
std::vector<NativeMacosSystemMenuGroup> native_macos_system_menu_groups_to_install(
    const std::vector<std::string>& existing_titles);

}  // namespace quillmere::native
