#pragma once
// How the file view shows the current folder: the view mode and the icon
// size icon commands return to, the mode chosen for every folder, the
// stored per-folder modes, the columns of the current grid, the sort and
// the grouping, and the content filter.

#include <cstdint>
#include <optional>
#include <string>

#include "native/command_bar/content_filter.h"
#include "native/file_list/file_view_mode.h"
#include "native/navigation/sort_and_group_keys.h"

namespace quillmere::native {

struct NativeFileViewSettings {
  NativeFileViewMode view_mode = NativeFileViewMode::Details;
  NativeFileViewMode preferred_icon_view_mode = NativeFileViewMode::LargeIcons;
  std::optional<NativeFileViewMode> global_view_mode;
  // The stored per-folder view modes, kept as written until the per-folder
  // view feature reads them.
  std::string per_folder_view_modes_storage;
  // Items per row of the current grid view, for moves between rows.
  std::uint64_t file_view_grid_columns = 1;
  NativeSortKey sort_key = NativeSortKey::Name;
  bool sort_descending = false;
  NativeGroupKey group_key = NativeGroupKey::None;
  // The Filter menu's choice; not stored, every window starts with All.
  NativeContentFilter content_filter = NativeContentFilter::All;
};

// The items per row of an icon view before one is drawn: 5 small, 4 medium
// or large, 3 extra-large icons; 1 for the other modes.
std::uint64_t native_default_grid_columns(NativeFileViewMode mode);

}  // namespace quillmere::native
