// The window's menu bar and the context menus opened from the keyboard, in
// headless frames of the whole window on a real folder: which key sequences
// show the bar, where its keyboard goes, what a pick queues, and where
// Shift+F10 and the Menu key open a menu.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"
#include "native/accessibility/accessibility_tree.h"
#include "native/command_bar/menu_bar_keys.h"
#include "native/commands/menu_command_queue.h"
#include "native/file_list/file_view_menus.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Key = shell::Key;
using K = NativeCommandKind;

constexpr shell::Modifiers kAlt{.alt = true};

class MenuBarFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGui::CreateContext();
    native_drain_macos_system_menu_commands();
    app->icon_textures.upload = nullptr;
  }
  void TearDown() override {
    native_drain_macos_system_menu_commands();
    ImGui::DestroyContext();
  }

  // One frame of the window with the events; the events no part of it took
  // are in `left`.
  void frame(shell::InputEventList events = {}) {
    ImGuiIO& io = quillmere::testing::prepare_headless_toolkit_io({1200, 800});
    io.MousePos = pointer;
    for (const shell::InputEvent& event : events) {
      if (event.kind == shell::InputEventKind::PointerButton) io.MouseDown[event.button] = event.pressed;
    }
    native_accessibility_tree().set_active(true);  // read as assistive technology reads it
    native_accessibility_tree().begin_frame();
    ImGui::NewFrame();
    testing::RecordingFrame shell_frame;
    shell_frame.list = std::move(events);
    // As the frame loop does first: the menu bar's picks of the last frame.
    app->dispatch_menu_bar_commands();
    app->draw(shell_frame);
    ImGui::Render();
    left = std::move(shell_frame.list);
  }
  // A frame for each event, as the shell hands key presses to frames of their own.
  void frames(const shell::InputEventList& events) {
    for (const shell::InputEvent& event : events) frame({event});
  }
  void tap(Key key, shell::Modifiers modifiers = {}) {
    frames({testing::press(key, modifiers), testing::release(key, modifiers)});
  }
  void alt_tap() {
    frames({testing::press(Key::Alt, kAlt), testing::release(Key::Alt)});
    frame();
  }
  void settle() {
    frame();
    frame();
  }

  const NativeMenuBarKeyboard& bar() const { return app->command_surface.menu_bar.keys; }
  // The identifier, or else the label, of the node that has the keyboard: a
  // menu's row when a menu is open (the view's keyboard item stays marked
  // under it), else the first one marked.
  static std::string focused() {
    std::string first;
    for (const auto& node : native_accessibility_tree().nodes()) {
      if (!node.focused) continue;
      std::string name = node.identifier.empty() ? node.label : node.identifier;
      if (node.role == NativeAccessibilityRole::MenuItem) return name;
      if (first.empty()) first = std::move(name);
    }
    return first;
  }
  static bool shows(const std::string& label) {
    for (const auto& node : native_accessibility_tree().nodes()) {
      if (node.label == label) return true;
    }
    return false;
  }

  quillmere::testing::TempFolder temp;
  fs::path docs = temp.folder("docs");
  fs::path notes = temp.file("notes.txt", "x");
  fs::path photo = temp.file("photo.png", "x");
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(temp.path());
  shell::InputEventList left;
  ImVec2 pointer{-1, -1};
};

// Which presses show the bar, and with what open: Alt alone and F10 do;
// Alt with a key that is no menu's letter, with Shift, Control or a click
// does not, and that key goes on to the window's shortcuts.
TEST_F(MenuBarFrames, WhatShowsTheBar) {
  const struct Case {
    const char* name;
    shell::InputEventList events;
    bool shown;
    std::optional<std::size_t> open;
    std::string focused;
  } cases[] = {
      {"Alt alone", {testing::press(Key::Alt, kAlt), testing::release(Key::Alt)}, true, std::nullopt, "menu-bar-F"},
      {"F10", {testing::press(Key::F10), testing::release(Key::F10)}, true, std::nullopt, "menu-bar-F"},
      {"Alt+V",
       {testing::press(Key::Alt, kAlt), testing::press(Key::V, kAlt), testing::release(Key::Alt)},
       true,
       2,
       "Refresh"},
      {"Alt+H",
       {testing::press(Key::Alt, kAlt), testing::press(Key::H, kAlt), testing::release(Key::H, kAlt),
        testing::release(Key::Alt)},
       true,
       4,
       "Quillmere"},
      {"Alt+D, no menu's letter",
       {testing::press(Key::Alt, kAlt), testing::press(Key::D, kAlt), testing::release(Key::Alt)},
       false,
       std::nullopt,
       ""},
      {"Alt+Left",
       {testing::press(Key::Alt, kAlt), testing::press(Key::Left, kAlt), testing::release(Key::Alt)},
       false,
       std::nullopt,
       ""},
      {"Shift then Alt",
       {testing::press(Key::Shift, {.shift = true}), testing::press(Key::Alt, {.shift = true, .alt = true}),
        testing::release(Key::Alt, {.shift = true})},
       false,
       std::nullopt,
       ""},
      {"Alt then Control",
       {testing::press(Key::Alt, kAlt), testing::press(Key::Control, {.control = true, .alt = true}),
        testing::release(Key::Alt, {.control = true})},
       false,
       std::nullopt,
       ""},
      {"Alt with a click",
       {testing::press(Key::Alt, kAlt), testing::button(0, true), testing::release(Key::Alt)},
       false,
       std::nullopt,
       ""},
      {"Alt held as a drag ends (a copy)",
       {testing::button(0, true), testing::press(Key::Alt, kAlt), testing::button(0, false), testing::release(Key::Alt)},
       false,
       std::nullopt,
       ""},
      {"Shift+F10 is the context menu's",
       {testing::press(Key::F10, {.shift = true}), testing::release(Key::F10, {.shift = true})},
       false,
       std::nullopt,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->command_surface.menu_bar.keys.hide();
    if (GImGui->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, false);
    frames(c.events);
    settle();
    EXPECT_EQ(bar().shown, c.shown);
    EXPECT_EQ(bar().open, c.open);
    if (c.shown) {
      EXPECT_EQ(focused(), c.focused);
    }
    frame({testing::press(Key::Escape)});
    frame({testing::press(Key::Escape)});
    settle();
  }
  // Alt+D still reaches the address bar.
  app->command_surface.menu_bar.keys.hide();
  frames({testing::press(Key::Alt, kAlt), testing::press(Key::D, kAlt)});
  EXPECT_TRUE(app->address_bar.address_editing);
}

// Left and Right walk the menus, wrapping; Down opens one on its first
// row, Escape closes it back to its title, and Escape again hides the bar.
// Alt alone hides it too. Nothing of it reaches the view behind.
TEST_F(MenuBarFrames, TheKeysWalkTheBarAndItsMenus) {
  app->state.select_path_with_mode(notes, NativeSelectionMode::Replace);
  alt_tap();
  const struct Step {
    Key key;
    std::string focused;
    std::optional<std::size_t> open;
  } steps[] = {
      {Key::Right, "menu-bar-E", std::nullopt},
      {Key::Left, "menu-bar-F", std::nullopt},
      {Key::Left, "menu-bar-H", std::nullopt},
      {Key::Down, "Quillmere", 4},
      {Key::Right, "Back", 0},
      {Key::Down, "Forward", 0},
      {Key::Left, "Quillmere", 4},
      {Key::Escape, "menu-bar-H", std::nullopt},
      {Key::W, "New tab", 3},
      {Key::Up, "Close", 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.focused);
    tap(step.key);
    settle();
    EXPECT_TRUE(bar().shown);
    EXPECT_EQ(bar().open, step.open);
    EXPECT_EQ(focused(), step.focused);
  }
  // A key the bar has no use for acts on nothing behind it.
  tap(Key::Delete);
  EXPECT_FALSE(app->file_operation_dialogs.delete_confirmation);
  tap(Key::Escape);
  tap(Key::Escape);
  settle();
  EXPECT_FALSE(bar().shown);
  EXPECT_EQ(app->state.selected_paths, std::vector<fs::path>{notes});
  alt_tap();
  EXPECT_TRUE(bar().shown);
  alt_tap();
  EXPECT_FALSE(bar().shown);
}

// Enter picks the lit row: its command goes through the menu queue and
// runs in the next frame, and the bar hides. The View menu's headings are
// greyed and skipped.
TEST_F(MenuBarFrames, APickRunsThroughTheMenuQueue) {
  frames({testing::press(Key::Alt, kAlt), testing::press(Key::V, kAlt), testing::release(Key::Alt)});
  settle();
  for (int i = 0; i < 4; ++i) tap(Key::Down);
  EXPECT_EQ(focused(), "Large icons");
  frame({testing::press(Key::Enter)});
  EXPECT_FALSE(bar().shown);
  frame();
  EXPECT_EQ(app->file_view.view_mode, NativeFileViewMode::LargeIcons);

  frames({testing::press(Key::Alt, kAlt), testing::press(Key::V, kAlt), testing::release(Key::Alt)});
  settle();
  tap(Key::Up);
  EXPECT_EQ(focused(), "View Options...");
  tap(Key::Up);
  EXPECT_EQ(focused(), "Content");
  tap(Key::Escape);
  tap(Key::Escape);
  EXPECT_TRUE(native_drain_macos_system_menu_commands().empty());

  frames({testing::press(Key::Alt, kAlt), testing::press(Key::H, kAlt), testing::release(Key::Alt)});
  settle();
  frame({testing::press(Key::Enter)});
  EXPECT_EQ(native_drain_macos_system_menu_commands(), std::vector<NativeQuillmereCommand>{K::ShowAbout});
  EXPECT_FALSE(bar().shown);
}

// The pointer: a click on a title opens its menu, a click elsewhere hides
// the bar; a dialog that keeps the keyboard keeps Alt too.
TEST_F(MenuBarFrames, ThePointerAndDialogs) {
  alt_tap();
  ASSERT_TRUE(bar().shown);
  // The titles start at the panel's padding, below the title bar's row.
  pointer = ImVec2(20, 8 + 30 + 4 + 12);
  frame();
  frame({testing::button(0, true)});
  frame({testing::button(0, false)});
  settle();
  EXPECT_EQ(bar().open, std::optional<std::size_t>(0));
  EXPECT_TRUE(shows("New Text Document"));
  pointer = ImVec2(900, 600);
  frame();
  frame({testing::button(0, true)});
  frame({testing::button(0, false)});
  settle();
  EXPECT_FALSE(bar().shown);
  EXPECT_FALSE(shows("New Text Document"));

  app->state.select_path_with_mode(notes, NativeSelectionMode::Replace);
  app->handle_ui_command(K::Delete);
  ASSERT_TRUE(app->file_operation_dialogs.delete_confirmation);
  alt_tap();
  tap(Key::F10);
  EXPECT_FALSE(bar().shown);
}

// Shift+F10 and the Menu key open the items' menu on its first enabled
// row: of the focused item (made the selection when it is not in it), of
// the selection, or of empty space; in every view. In the navigation pane
// the folder tree's focused folder gets its folder menu.
TEST_F(MenuBarFrames, TheContextMenuFromTheKeyboard) {
  settle();
  const struct Case {
    const char* name;
    NativeFileViewMode mode;
    std::optional<fs::path> focused;
    std::vector<fs::path> selected;
    Key key;
    std::vector<fs::path> selected_after;
    const char* first_row;
  } cases[] = {
      {"the focused item, Details", NativeFileViewMode::Details, notes, {notes}, Key::Menu, {notes}, "Cut"},
      {"a focused item not selected, List", NativeFileViewMode::List, photo, {notes}, Key::F10, {photo}, "Cut"},
      {"the selection, Large icons", NativeFileViewMode::LargeIcons, std::nullopt, {docs}, Key::Menu, {docs}, "Cut"},
      {"empty space, Tiles", NativeFileViewMode::Tiles, std::nullopt, {}, Key::F10, {}, "New folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (GImGui->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, false);
    app->handle_ui_command(native_file_view_mode_command(c.mode));
    app->state.clear_selection();
    for (const fs::path& path : c.selected) app->state.select_path_with_mode(path, NativeSelectionMode::Toggle);
    app->items_view.file_list_keyboard_focus = c.focused;
    app->keyboard_focus.focus_region = NativeFocusRegion::ItemsView;
    settle();
    const shell::Modifiers modifiers{.shift = c.key == Key::F10};
    frame({testing::press(c.key, modifiers)});
    frame({testing::release(c.key, modifiers)});
    settle();
    EXPECT_EQ(app->state.selected_paths, c.selected_after);
    EXPECT_EQ(focused(), c.first_row);
    EXPECT_FALSE(bar().shown);
    // Open, its rows take the keys.
    tap(Key::Escape);
    settle();
    EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId));
  }

  // The Properties row from the keyboard alone.
  app->state.clear_selection();
  app->items_view.file_list_keyboard_focus = notes;
  frame({testing::press(Key::Menu)});
  settle();
  for (int i = 0; i < 40 && focused() != "Properties"; ++i) tap(Key::Up);
  ASSERT_EQ(focused(), "Properties");
  frame({testing::press(Key::Enter)});
  settle();
  EXPECT_TRUE(app->dialogs.properties.summary);

  // The navigation pane: the tree's focused folder's menu, at its row.
  app->dialogs.properties.summary.reset();
  settle();
  app->keyboard_focus.focus_region = NativeFocusRegion::NavigationPane;
  app->navigation_tree.tree_focus_path = docs;
  tap(Key::F10, {.shift = true});
  settle();
  EXPECT_EQ(focused(), "New folder");
  EXPECT_TRUE(shows("Add to Favorites"));
  EXPECT_TRUE(shows("Delete folder"));
}

TEST(MenuBarTitles, TheAccessLetterIsUnderlinedOrAdded) {
  const struct Case {
    const char* title;
    char letter;
    const char* text;
    std::size_t underline;
  } cases[] = {
      {"File", 'F', "File", 0},
      {"View", 'V', "View", 0},
      {"Affichage", 'V', "Affichage(V)", 10},
      {"Éditer", 'E', "Éditer", 5},  // the plain letter, not the accented one
      {"ファイル", 'F', "ファイル(F)", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const NativeMenuBarTitle title = native_menu_bar_title(c.title, c.letter);
    EXPECT_EQ(title.text, c.text);
    EXPECT_EQ(title.underline_begin, c.underline);
    EXPECT_EQ(title.underline_end, c.underline + 1);
  }
}

}  // namespace
}  // namespace quillmere::native
