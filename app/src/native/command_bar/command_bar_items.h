#pragma once
// The command bar's model: its ten buttons (New | Cut Copy Paste Rename
// Share Delete | View Filter More), the rows of its More and Filter menus,
// the six flags of the window that enable them, and the size of a button
// with a label. Everything is built afresh each frame from those flags.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/file_list/content_filter.h"
#include "native/commands/command.h"
#include "native/commands/keyboard_shortcut.h"

namespace quillmere::native {

// SortMenu is drawn like the other menus, but the bar never carries one: the
// column headers sort.
enum class NativeCommandBarItemKind : std::uint8_t { Command, SortMenu, ViewMenu, FilterMenu, MoreMenu };

// "Command", "SortMenu", "ViewMenu", "FilterMenu", "MoreMenu".
std::string_view native_command_bar_item_kind_name(NativeCommandBarItemKind kind);

struct NativeCommandBarItem {
  std::string label;                              // localised; the More button's is the literal "..."
  std::string tooltip;                            // localised
  std::optional<NativeQuillmereCommand> command;  // none for the menu buttons
  NativeCommandBarItemKind kind = NativeCommandBarItemKind::Command;
  bool enabled = true;
  bool icon_only = false;
};

// "command-bar-" + kind + "-" + Some(command) or None:
// command-bar-Command-Some(Cut), command-bar-ViewMenu-None.
std::string native_command_bar_accessibility_id(const NativeCommandBarItem& item);

// The label the accessibility bridge reads: the item's, but the fixed
// English "More commands" for the More button in every language.
std::string native_command_bar_accessibility_label(const NativeCommandBarItem& item);

struct NativeCommandBarAvailability {
  bool any_selected = false;
  bool single_editable = false;     // one item, outside the Trash
  bool location_is_folder = false;  // a real folder path
  bool operation_pending = false;   // a file operation queued or running
  bool extractable_archive_selected = false;
  bool ejectable_volume_selected = false;  // on This PC
  // A volume or a server's share among the selection: Cut, Rename and
  // Delete do not take it.
  bool connection_selected = false;
};

std::array<NativeCommandBarItem, 10> native_command_bar_primary_items(const NativeCommandBarAvailability& flags);

struct NativeCommandBarMoreMenuItem {
  std::string label;
  NativeQuillmereCommand command;
  std::optional<std::string> shortcut;  // native_menu_shortcut_label
  bool enabled = true;
};

std::vector<NativeCommandBarMoreMenuItem> native_command_bar_more_menu_items(const NativeCommandBarAvailability& flags);

struct NativeCommandBarFilterMenuItem {
  std::string label;
  NativeContentFilter filter = NativeContentFilter::All;
  bool selected = false;  // the window's current filter
  bool enabled = true;
};

std::vector<NativeCommandBarFilterMenuItem> native_command_bar_filter_menu_items(NativeContentFilter current);

// A menu row's text: "✓ " before the current choice (or a box that is on),
// two spaces before a box that is off, the bare label otherwise.
std::string native_command_bar_checked_label(const std::string& label, bool checked);
std::string native_command_bar_check_box_label(const std::string& label, bool on);

struct NativeCommandBarButtonSize {
  float width = 88;
  float height = 26;
  bool operator==(const NativeCommandBarButtonSize&) const = default;
};

// Height 26; width the larger of 88 and the label's estimate + 46, white
// space counting 4, other ASCII 7 and anything else 14.
NativeCommandBarButtonSize native_command_bar_text_button_size_for_label(std::string_view text);

// Every menu of the bar is at least this wide; its rows are 224 by 24.
inline constexpr float native_command_bar_menu_width = 224;
inline constexpr float native_command_bar_menu_row_height = 24;

}  // namespace quillmere::native
