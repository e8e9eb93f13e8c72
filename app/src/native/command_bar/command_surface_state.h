#pragma once
// What the command bar and the context menus keep between frames: the
// bar's icon textures, the one-item archive test of the bar (a file's type
// is looked up once per selection, not every frame), the flags of an open
// items-area menu, taken once when it opens, and where the keyboard is in
// the bar and in an open menu.

#include <filesystem>
#include <optional>

#include "native/command_bar/command_surface_keys.h"
#include "native/command_bar/menu_bar_keys.h"
#include "native/command_bar/menu_keyboard.h"
#include "native/context_menu/context_menu_items.h"
#include "native/context_menu/keyboard_context_menu.h"
#include "native/navigation/location_kind.h"

namespace quillmere::native {

struct NativeSingleArchiveTest {
  std::filesystem::path path;
  bool extractable = false;  // an existing regular file of an extractable kind
};

// Whether the one selected path is a mount's top folder, asked of the disk
// once per path.
struct NativeSingleConnectionTest {
  std::filesystem::path path;
  bool connection = false;
};

// The flags an items-area menu shows while it stays open on the same
// selection and location.
struct NativeOpenContextMenuFlags {
  NativeContextMenuState state;
  bool all_selected_pinned = false;
  std::size_t selection_count = 0;
  std::filesystem::path first_selected;  // with the count: the same selection
  NativeLocationKind location_kind = NativeLocationKind::Folder;
  // The Trash's own flags.
  bool can_restore_selection = false;
  bool trash_has_items = false;
};

// The bar's button that holds the keyboard while the bar is the focused
// region (the toolkit keeps no focus on a button without its keyboard
// navigation), and the key taken for the bar before the frame was drawn.
struct NativeCommandBarKeyboardFocus {
  std::optional<std::size_t> focused_button;  // among the bar's ten items
  std::optional<NativeSurfaceKey> pending;
  bool start_at_end = false;  // Shift+Tab came in: the last button takes the keyboard
};

// The window's menu bar: where the keyboard is in it, and the menu whose
// pop-up was last opened for it.
struct NativeMenuBarState {
  NativeMenuBarKeyboard keys;
  std::optional<std::size_t> popup_open;
  ImGuiID popup_id = 0;  // the toolkit's name of that pop-up
};

struct NativeCommandSurfaceState {
  std::optional<NativeSingleArchiveTest> single_archive_test;
  std::optional<NativeSingleConnectionTest> single_connection_test;
  std::optional<NativeOpenContextMenuFlags> items_menu_flags;
  // How many pop-ups were open at the end of the last frame, and how many
  // more frames to ask for since that number changed.
  int open_popup_count = 0;
  int popup_settling_frames = 0;
  NativeCommandBarKeyboardFocus bar_keyboard;
  NativeMenuKeyboardState menu_keyboard;
  NativeMenuBarState menu_bar;
  NativeKeyboardContextMenuState keyboard_menu;
};

}  // namespace quillmere::native
