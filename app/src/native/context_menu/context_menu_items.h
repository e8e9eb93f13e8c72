#pragma once
// The entries of the window's command lists: one command with its label and
// whether it can be picked now, the flags of the window that decide that,
// and the glyph and group of every command (menus put a separator wherever
// the group changes).

#include <cstdint>
#include <string>
#include <string_view>

#include "native/commands/command.h"

namespace quillmere::native {

struct NativeContextMenuItem {
  NativeQuillmereCommand command;
  std::string label;  // the localised text, looked up when the list is built
  bool enabled = true;

  bool operator==(const NativeContextMenuItem&) const = default;
};

// Taken from the window when a list is built.
struct NativeContextMenuState {
  bool has_selection = false;
  bool single_folder_selected = false;
  bool single_item_outside_trash = false;
  bool location_is_folder = false;  // a real folder, not a virtual location
  bool operation_pending = false;
  bool single_extractable_archive = false;
  bool single_mounted_volume_selected = false;
  bool can_undo = false;
  bool can_redo = false;
};

struct NativeContextMenuVisualMetadata {
  std::string_view glyph;  // drawn where no icon texture exists
  std::uint8_t group = 6;  // 0 new items ... 7 refresh
};

// "cmd" and group 6 for a command without its own row.
NativeContextMenuVisualMetadata native_context_menu_visual_metadata(const NativeQuillmereCommand& command);

// Every glyph of the table, for the fonts' glyph ranges.
std::string native_context_menu_glyph_text();

// The running group before the first row: no separator above it.
inline constexpr std::uint8_t native_context_menu_no_group = 255;

}  // namespace quillmere::native
