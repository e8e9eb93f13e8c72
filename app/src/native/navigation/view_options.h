#pragma once
// The window's view flags (most of them the Folder Options' "View" switches),
// the group key and the file view mode. Equal options mean that lists derived
// under the earlier options can be reused.

#include <string_view>

#include "native/file_list/file_view_mode.h"
#include "native/navigation/sort_and_group_keys.h"

namespace quillmere::native {

struct NativeViewOptions {
  bool navigation_pane_visible = true;
  bool side_pane_visible = false;
  bool side_pane_shows_details = true;  // rather than the preview
  bool show_hidden = false;
  bool show_extensions = false;
  bool show_git_checkout_excluded = false;
  bool preview_handlers = true;
  bool show_libraries = false;
  bool pop_up_descriptions = true;
  bool folder_tip_size = true;
  bool hide_protected_os_files = true;
  bool full_path_title = false;
  bool show_status_bar = true;
  bool item_check_boxes = false;
  bool always_icons = false;
  bool thumbnail_icons = true;
  bool compact_view = false;
  bool show_hover_bars = true;
  bool show_drive_letters = false;
  bool hide_empty_drives = true;
  NativeGroupKey group_key = NativeGroupKey::None;
  NativeFileViewMode file_view_mode = NativeFileViewMode::Details;

  bool operator==(const NativeViewOptions&) const = default;

  // Reads the stored "native_folder_options_view" value: every piece that
  // begins with one of the 17 names and "=" sets that flag ("true" in any
  // letter case is true, anything else false); other pieces are ignored. A
  // blank value changes nothing and gives false, any other gives true.
  bool apply_folder_options_storage_value(std::string_view text);
};

}  // namespace quillmere::native
