#pragma once
// The folder tree's state in the window: the row with the tree's keyboard
// focus, a row to scroll into view, the type-ahead text, the last rows built
// and their background builds; and the rules over the rows that need no
// window (which row is active, where a move or a typed text lands).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "model/file_entry.h"
#include "native/file_list/items_view_state.h"
#include "native/file_list/listing/folder_set_watch_state.h"
#include "native/navigation_pane/navigation_tree_jobs.h"
#include "native/navigation_pane/navigation_tree_rows.h"

namespace quillmere::native {

// The widest row of a snapshot's rows at a text size, the range the tree
// scrolls sideways.
struct NativeTreeRowsWidth {
  std::optional<NativeNavigationTreeRowsLoadKey> key;
  std::size_t count = 0;
  float font_size = 0;
  float width = 0;
};

// At most this many expanded folders are watched (inotify watches are a
// resource of the user's, shared by every program).
inline constexpr std::size_t native_navigation_tree_watch_limit = 256;

struct NativeNavigationTreeState {
  std::optional<std::filesystem::path> tree_focus_path;
  std::optional<std::filesystem::path> pending_tree_scroll_path;
  // The tree's focused row has the keyboard: a tree key (or a navigation)
  // moved the focus there since the pane was focused, so the pane's first row,
  // which the toolkit still counts as focused, shows no focus ring.
  bool keyboard_on_tree_row = false;
  NativeTypeaheadState typeahead;
  std::optional<NativeNavigationTreeRowsSnapshot> snapshot;
  NativeNavigationTreeJobs jobs;
  std::uint64_t refresh_generation = 0;
  NativeTreeRowsWidth rows_width;
  // The expanded folders the rows show, each watched for sub-folders that
  // come and go.
  NativeFolderSetWatchState watch{platform::FolderSetWatchItems::Folders, native_navigation_tree_watch_limit};
};

// The paths of the rows shown expanded, in row order: the folders whose
// sub-folders the rows list.
std::vector<std::filesystem::path> native_navigation_tree_expanded_folders(std::span<const FolderTreeRow> rows);

// The row with the tree's focus: the focused path's row, else the first
// selected row, else the first row; none without rows.
std::optional<std::size_t> native_navigation_tree_active_row(std::span<const FolderTreeRow> rows,
                                                             const std::optional<std::filesystem::path>& focus);

// One row down or up from `active`, without wrapping.
std::size_t native_navigation_tree_moved_row(std::size_t active, std::size_t count, bool down);

// The row a type-ahead buffer lands on: the first, from the row after the
// active one and wrapping, whose lower-cased label begins with the buffer,
// the active row tested last; but when the buffer grew from the previous
// text and the active row still matches, the active row stays.
std::optional<std::size_t> native_navigation_tree_typeahead_row(std::span<const FolderTreeRow> rows, std::size_t active,
                                                                std::string_view buffer, bool extended);

// "Root" for the tree root, else the folder's name ("/" without one).
std::string native_navigation_tree_status_title(const std::filesystem::path& tree_root,
                                                const std::filesystem::path& path);

// What assistive technology reads for a row (its name and kind: whether it
// is selected and expanded its tree item's states say) and for its
// disclosure button.
std::string native_folder_tree_row_accessibility_label(const FolderTreeRow& row);
// A row's place among the rows of its parent folder: its 1-based position
// and how many they are.
std::pair<int, int> native_folder_tree_row_position(std::span<const FolderTreeRow> rows, std::size_t at);
std::optional<std::string> native_folder_tree_disclosure_accessibility_label(const FolderTreeRow& row);

}  // namespace quillmere::native
