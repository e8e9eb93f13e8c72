#pragma once
// Moving the selection and the keyboard focus of the Items view with the
// keyboard, over the entries the view shows, in the order it shows them
// (grouping does not reorder them). Moves stop at the ends; none wraps.
//
// Two cursors live side by side: the folder state's focus path, which moves
// with every change of the selection, and the Items view's keyboard focus,
// which Control with the arrow keys moves on its own.
//
// Each operation returns the path it landed on, or none for an empty list
// (which clears both cursors and, but for the focus moves, the selection).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "native/app_state/native_quillmere_state.h"
#include "native/app_state/selection_mode.h"
#include "native/app_state/status_texts.h"
#include "native/file_list/entry_list.h"
#include "native/file_list/file_view_mode.h"
#include "native/file_list/items_view_state.h"
#include "native/navigation/location_kind.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

// What a move changes: the folder state's selection (selected paths in
// order, focus and anchor; its select_path_with_mode for Replace and
// Toggle), the Items view's keyboard focus and scroll request, and the
// status line.
struct NativeItemsViewSelection {
  NativeQuillmereState& folder;
  NativeItemsViewState& view;
  NativeStatusTexts& status;
};

// What a move reads of the window besides the entries.
struct NativeItemsViewContext {
  NativeLocationKind location_kind = NativeLocationKind::Folder;
  NativeFileViewMode view_mode = NativeFileViewMode::Details;
  std::uint32_t page_size = 1;     // a value below 2 counts as 1
  std::uint32_t column_count = 1;  // a value below 2 counts as 1
  NativeViewOptions view_options;  // for the display names in status texts
};

// Down and Up step by a row of items in the icon views of Home, the Trash and
// folders, and in the Gallery whatever its mode; everywhere else by one item.
bool native_items_view_rows_form_grid(NativeLocationKind location_kind, NativeFileViewMode view_mode);

// The index of the first entry whose path equals the path component by
// component; none for no path or a path that is not shown. `hint`, when it
// holds the path, is taken at once (the cursors' last place); the walk
// compares the entries' texts without making their paths.
std::optional<std::size_t> native_displayed_entry_index(NativeEntryList entries,
                                                        const std::optional<std::filesystem::path>& path,
                                                        std::optional<std::size_t> hint = std::nullopt);

// Control+Up/Down and Control+Home/End: the keyboard focus alone.
std::optional<std::filesystem::path> move_file_list_focus(NativeEntryList entries, NativeItemsViewSelection& selection,
                                                          const NativeItemsViewContext& context, bool forward);
std::optional<std::filesystem::path> move_file_list_focus_to_edge(NativeEntryList entries,
                                                                  NativeItemsViewSelection& selection,
                                                                  const NativeItemsViewContext& context, bool to_first);

// A move by `step` entries from the folder focus (or, with the flag, from the
// keyboard focus), each falling back on the other.
std::optional<std::filesystem::path> select_offset_displayed_entry_with_endpoint_mode(
    NativeEntryList entries, NativeItemsViewSelection& selection, const NativeItemsViewContext& context, bool forward,
    NativeSelectionMode mode, bool from_keyboard_focus, std::uint32_t step);

// Down/Up: one row of the grid (the column count) or one item.
std::optional<std::filesystem::path> select_grid_row_displayed_entry(NativeEntryList entries,
                                                                     NativeItemsViewSelection& selection,
                                                                     const NativeItemsViewContext& context,
                                                                     bool forward);

// Page Down/Up, with or without Shift.
std::optional<std::filesystem::path> select_paged_displayed_entry_with_mode(NativeEntryList entries,
                                                                            NativeItemsViewSelection& selection,
                                                                            const NativeItemsViewContext& context,
                                                                            bool forward, NativeSelectionMode mode);

// Home/End, with Shift or Control+Shift.
std::optional<std::filesystem::path> select_edge_displayed_entry_with_endpoint_mode(
    NativeEntryList entries, NativeItemsViewSelection& selection, const NativeItemsViewContext& context, bool to_first,
    NativeSelectionMode mode, bool from_keyboard_focus);

// Control+Space: toggles the entry under the keyboard focus (else the folder
// focus, else the first) and makes it focus and anchor, even when removed.
std::optional<std::filesystem::path> toggle_focused_displayed_entry_selection(NativeEntryList entries,
                                                                              NativeItemsViewSelection& selection,
                                                                              const NativeItemsViewContext& context);

// The empty-list outcome shared with type-ahead: selection, focus, anchor and
// both cursors cleared, "0 items in Items view.".
void clear_items_view_selection_for_empty_list(NativeItemsViewSelection& selection);

}  // namespace quillmere::native
