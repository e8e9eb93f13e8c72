#pragma once
// What the View menu offers for the file view: the eight layouts with their
// commands and shortcuts, and the "Show" switches; and the accessibility
// labels of an item and of its selection check box.

#include <optional>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "native/commands/command.h"
#include "native/commands/keyboard_shortcut.h"
#include "native/file_list/file_view_mode.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

// The command that selects the mode (SetDetailsView, SetListView, ...).
NativeQuillmereCommand native_file_view_mode_command(NativeFileViewMode mode);

struct NativeFileViewModeMenuItem {
  std::string label;
  std::optional<std::string> shortcut;  // native_menu_shortcut_label
  NativeFileViewMode mode;
  bool selected = false;  // the current mode
  bool enabled = true;
};

// Extra large, Large, Medium and Small icons, List, Details, Tiles, Content.
std::vector<NativeFileViewModeMenuItem> native_file_view_mode_menu_items(NativeFileViewMode current);

// Which view option a "Show" item switches.
enum class NativeViewShowOption : std::uint8_t {
  FileNameExtensions = 0,
  HiddenItems = 1,
  GitCheckoutExcludedItems = 2,
};

struct NativeViewShowMenuItem {
  std::string label;
  NativeViewShowOption option;
  bool checked = false;
  bool enabled = true;
};

// File name extensions, Hidden items and, only in a git context, Git
// checkout excluded items.
std::vector<NativeViewShowMenuItem> native_view_show_menu_items_for_git_context(const NativeViewOptions& options,
                                                                               bool in_git_context);

// "report, Document" or, selected, "report, selected, Document": the display
// name, the selected text and the short type label.
std::string native_file_item_accessibility_label(const FileEntry& entry, const NativeViewOptions& options,
                                                 bool selected);

// "Select report" / "Clear selection for report" (fixed English).
std::string native_file_item_check_box_accessibility_label(const FileEntry& entry, const NativeViewOptions& options,
                                                           bool checked);

}  // namespace quillmere::native
