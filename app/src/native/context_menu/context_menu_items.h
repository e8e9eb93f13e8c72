#pragma once
// The entries of the window's command lists: one command with its label and
// whether it can be picked now, the flags of the window that decide that,
// and the glyph and group of every command (menus put a separator wherever
// the group changes).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // A volume or a server's share among the selection (a connection, not an
  // item): no row offers to cut, rename or trash it.
  bool connection_selected = false;
  bool single_network_share_selected = false;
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

// A list entry ready to draw: its glyph and group, and a separator above it
// where the group changes from the row before.
struct NativeContextMenuVisualItem {
  std::string_view glyph;
  NativeQuillmereCommand command;
  std::string label;
  bool enabled = true;
  std::uint8_t group = 6;
  bool starts_group = false;

  bool operator==(const NativeContextMenuVisualItem&) const = default;
};

// One icon button of the strip at the top of the file-list menu.
struct NativeContextMenuCompactCommand {
  NativeQuillmereCommand command;
  std::string label;
  std::string_view glyph;
  bool enabled = true;
};

// The file-list menu's entries: the twenty rows, Undo and Redo between
// Paste and Pin when either is possible, Eject after Pin for a mounted
// volume on This PC, Disconnect there for a share on Network; without Cut,
// Rename and Move to Trash when a connection is selected.
std::vector<NativeContextMenuItem> native_context_menu_items(const NativeContextMenuState& state);

// The rows below the compact strip: Pin becomes Unpin when every selected
// item is pinned; Cut, Copy, Share and Rename are left to the strip.
std::vector<NativeContextMenuVisualItem> native_file_list_context_menu_list_visual_items(
    const NativeContextMenuState& state, bool all_selected_pinned);

// Cut, Copy, Rename, Share, Delete; Copy and Share alone for a connection.
std::vector<NativeContextMenuCompactCommand> native_context_menu_compact_commands(const NativeContextMenuState& state);

// The Trash's menu; Undo and Redo only when either is possible. Its Delete
// row deletes permanently: the dispatch does that in the Trash.
std::vector<NativeContextMenuItem> native_trash_context_menu_items(bool has_selection, bool can_restore_selection,
                                                                   bool trash_has_items, bool can_undo, bool can_redo);

// A folder of the navigation pane or the tree: New folder, Copy path only,
// Copy folder, Paste, Delete folder, Add to Favorites (carried by
// PinToQuickAccess); a Quick access entry adds Unpin from Quick access.
// Every row is enabled. A volume's or a share's top folder (`connection`)
// has no Delete folder.
std::vector<NativeContextMenuItem> native_folder_navigation_context_menu_items(bool connection = false);
std::vector<NativeContextMenuItem> native_quick_access_navigation_context_menu_items(bool connection = false);

// Every entry in order, with a separator wherever the group changes.
std::vector<NativeContextMenuVisualItem> native_context_menu_visual_items(const std::vector<NativeContextMenuItem>& items);

// The icons a list row and a compact button can draw.
enum class NativeContextMenuListIconAssetId : std::uint8_t {
  NewFolder,
  Open,
  OpenInNewTab,
  OpenInNewWindow,
  OpenWith,
  ExtractAll,
  CopyAsPath,
  CreateShortcut,
  Paste,
  PinToQuickAccess,
  UnpinFromQuickAccess,
  CompressToZip,
  ShowCompressionOptions,
  Delete,
  Properties,
  CancelLatestPending,
  ShowMoreOptions,
  Refresh,
};
enum class NativeContextMenuCompactIconAssetId : std::uint8_t { Cut, Copy, Rename, Share, Delete };

// The list icon of a command; none (the glyph is drawn) for the others.
std::optional<NativeContextMenuListIconAssetId> native_context_menu_list_icon_for(const NativeQuillmereCommand& command);
std::optional<NativeContextMenuCompactIconAssetId> native_context_menu_compact_icon_for(
    const NativeQuillmereCommand& command);

}  // namespace quillmere::native
