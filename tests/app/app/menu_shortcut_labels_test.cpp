// Every key a menu shows beside a command runs that command: each label of
// every menu of the window is pressed as written and given to the window's
// keyboard, which must answer with the row's own command.

#include <gtest/gtest.h>

#include <map>

#include "app/app/window_test_support.h"
#include "core/support/temp_folder.h"
#include "native/command_bar/command_bar_items.h"
#include "native/commands/keyboard_shortcut.h"
#include "native/context_menu/context_menu_items.h"
#include "native/context_menu/legacy_context_menu.h"
#include "native/file_list/file_view_menus.h"

namespace quillmere::native {
namespace {

using Key = shell::Key;
using K = NativeCommandKind;

// "Ctrl+Shift+N" as the key press it names; none for a word this reader
// does not know (the test then fails on it).
std::optional<shell::InputEvent> press_of(const std::string& label) {
  // Keys whose label is a word or a punctuation mark; single capital letters and digits are worked
  // out below instead. The match is exact, so a menu that starts to show a key missing here, such
  // as "F3", fails the first test until it is added.
  static const std::map<std::string, Key> named = {
      {"Enter", Key::Enter}, {"Delete", Key::Delete}, {"Esc", Key::Escape},      {"Tab", Key::Tab},
      {"Left", Key::Left},   {"Right", Key::Right},   {"Up", Key::Up},           {"Down", Key::Down},
      {"/", Key::Slash},     {".", Key::Period},      {"[", Key::LeftBracket},   {"]", Key::RightBracket},
      {"F1", Key::F1},       {"F2", Key::F2},         {"F4", Key::F4},           {"F5", Key::F5},
  };
  shell::Modifiers modifiers;
  std::size_t start = 0;
  // Each plus sign closes one modifier word, and what follows the last one is the key. For
  // "Ctrl+Shift+N" the signs at 4 and 10 give Ctrl and Shift, and the key starts at 11. A label
  // ending in the plus key itself, "Ctrl++", would yield an empty word and be refused.
  for (std::size_t plus = label.find('+'); plus != std::string::npos; plus = label.find('+', start)) {
    const std::string word = label.substr(start, plus - start);
    if (word == "Ctrl") {
      modifiers.control = true;
    } else if (word == "Shift") {
      modifiers.shift = true;
    } else if (word == "Alt") {
      modifiers.alt = true;
    } else if (word == "Super") {
      modifiers.super = true;
    } else {
      return std::nullopt;
    }
    start = plus + 1;
  }
  const std::string key = label.substr(start);
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
    // Counts on the letters of Key being consecutive from A: "N" is A plus 13.
    return testing::press(static_cast<Key>(static_cast<int>(Key::A) + (key[0] - 'A')), modifiers);
  }
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
    return testing::press(static_cast<Key>(static_cast<int>(Key::Num0) + (key[0] - '0')), modifiers);
  }
  const auto found = named.find(key);
  if (found == named.end()) return std::nullopt;
  return testing::press(found->second, modifiers);
}

// One menu row to check. The menu name serves only the failure message; a row without a label
// shows no shortcut.
struct MenuRow {
  std::string menu;
  NativeQuillmereCommand command;
  std::optional<std::string> label;
};

// Gathers the rows of all the menus into one list. A command offered by several menus stays in
// once for each, since each menu may carry its own label.
std::vector<MenuRow> every_menu_row() {
  std::vector<MenuRow> rows;
  const NativeCommandBarAvailability everything{true, true, true, true, true, true};
  for (const NativeCommandBarMoreMenuItem& item : native_command_bar_more_menu_items(everything)) {
    rows.push_back({"More", item.command, item.shortcut});
  }
  for (const NativeFileViewModeMenuItem& item : native_file_view_mode_menu_items(NativeFileViewMode::Details)) {
    rows.push_back({"View", native_file_view_mode_command(item.mode), item.shortcut});
  }
  // The mode items above don't supply these two toggles, so they are listed by hand; another such
  // row has to be added here to be tested.
  for (const NativeCommandKind pane : {K::TogglePreviewPane, K::ToggleDetailsPane}) {
    rows.push_back({"View", pane, native_menu_shortcut_label(pane)});
  }
  const NativeContextMenuState state{true, true, true, true, true, true, true, true, true};
  // These rows get their label looked up by command, unlike the More, View mode and legacy rows,
  // which bring a shortcut of their own.
  const auto add_list = [&](const char* menu, const std::vector<NativeContextMenuItem>& items) {
    for (const NativeContextMenuVisualItem& row : native_context_menu_visual_items(items)) {
      rows.push_back({menu, row.command, native_menu_shortcut_label(row.command)});
    }
  };
  add_list("items", native_context_menu_items(state));
  add_list("Trash", native_trash_context_menu_items(true, true, true, true, true));
  add_list("folder tree", native_folder_navigation_context_menu_items());
  add_list("Quick access", native_quick_access_navigation_context_menu_items());
  for (const NativeLegacyContextMenuVisualRow& row : native_legacy_context_menu_visual_rows(
           native_legacy_context_menu_dialog_for_quick_access_selection(state, false).items)) {
    rows.push_back({"more options", row.command, row.shortcut});
  }
  return rows;
}

TEST(MenuShortcutLabels, EveryLabelOfEveryMenuRunsItsRowsCommand) {
  quillmere::testing::TempFolder folder;
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(folder.path());
  // All rows are pressed with the focus in the file list, those of the folder tree and Quick
  // access menus included.
  app->keyboard_focus.focus_region = NativeFocusRegion::ItemsView;
  std::size_t labelled = 0;
  for (const MenuRow& row : every_menu_row()) {
    if (!row.label) continue;
    ++labelled;
    SCOPED_TRACE(row.menu + ": " + native_command_debug_text(row.command) + " \"" + *row.label + "\"");
    const std::optional<shell::InputEvent> press = press_of(*row.label);
    // Stops the whole test, because the press is dereferenced just below.
    ASSERT_TRUE(press) << "a label that names no key";
    shell::InputEventList events{*press};
    std::vector<std::string> file_list_typeahead;
    std::optional<std::string> tree_typeahead;
    const std::optional<NativeQuillmereCommand> ran =
        app->handle_keyboard_shortcuts_with_context(events, {}, file_list_typeahead, tree_typeahead);
    // Compared as text so that a failure names both commands; a key that runs no command reads as
    // "nothing".
    EXPECT_EQ(ran ? native_command_debug_text(*ran) : "nothing", native_command_debug_text(row.command));
  }
  // Rows without a label are skipped, so if the labels disappeared the loop would pass without
  // checking anything.
  EXPECT_GT(labelled, 20u);
}

// Pins the exact wording, which the test above can't do: it accepts whichever label leads back to
// the command. An expected nullopt means the menu shows no key at all.
TEST(MenuShortcutLabels, CommandKeyShortcutsReadAsTheKeysOfThisDesktop) {
  const struct {
    NativeCommandKind command;
    std::optional<std::string> label;
  } cases[] = {
      {K::MapNetworkDrive, "Ctrl+K"},          // Command is Control here
      {K::ToggleNavigationPane, "Ctrl+Alt+S"},  // and Option is Alt
      {K::ToggleHiddenItems, "Ctrl+Shift+."},
      {K::CopyAsPath, "Super+Alt+C"},  // bound to the Super key itself
      {K::EjectDrive, std::nullopt},   // Control+E is the search box: no key ejects
      {K::Properties, "Alt+Enter"},
      {K::OpenWith, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_menu_shortcut_label(c.command), c.label) << native_command_kind_name(c.command);
  }
}

}  // namespace
}  // namespace quillmere::native
