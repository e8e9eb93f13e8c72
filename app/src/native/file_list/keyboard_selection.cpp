/*
 * Moves the selection and the keyboard focus over the displayed entries. A move deals with an
 * empty list first, looks up the indexes of the stored paths where it needs a start, and works out
 * a target within the list. It then finishes in land_on, which applies a selection mode, or in
 * focus_on, which leaves the selection alone; the toggle finishes by itself. Cursors are stored as
 * paths, so their indexes are found anew for a move, with cursor_index_hint as a shortcut.
 */
#include "native/file_list/keyboard_selection.h"

#include <algorithm>

#include "native/formatting_files/display_names.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"

namespace quillmere::native {
namespace {

using Path = std::filesystem::path;
using Index = std::optional<std::size_t>;

// A step of 0 would leave the cursor where it is, so a page size or column count of 0 counts as 1.
std::uint32_t at_least_one(std::uint32_t value) { return value < 2 ? 1 : value; }

// Tests whether an index is present, not its value, so index 0 counts as found.
Index first_of(Index a, Index b) { return a ? a : b; }

// Needs current < count, or the unsigned subtraction wraps. With 10 entries, 5 forward from 7
// becomes min(5, 2) and lands on 9; 5 back from 3 lands on 0.
std::size_t clamped_target(std::size_t current, std::size_t step, bool forward, std::size_t count) {
  if (forward) return current + std::min(step, count - 1 - current);
  return current < step ? 0 : current - step;
}

// Drops the error message as well, so an earlier error does not outlast the move that follows it.
void set_status(NativeItemsViewSelection& selection, std::string text) {
  selection.status.status_message = std::move(text);
  selection.status.error_message.reset();
}

// Where a cursor's path is shown, its last place tried first.
Index index_of(NativeEntryList entries, const NativeItemsViewSelection& selection, const std::optional<Path>& path) {
  // Both cursors and the anchor share one hint. When they are apart it can match only one place,
  // and the others are found by walking the list.
  return native_displayed_entry_index(entries, path, selection.view.cursor_index_hint);
}

std::string display_name(const FileEntry& entry, const NativeItemsViewContext& context) {
  return native_display_name_for_entry(entry, context.view_options);
}

// Range over the displayed order: from the anchor (if shown), else the given
// current entry, else the target itself, to the target.
void select_displayed_range(NativeEntryList entries, NativeItemsViewSelection& selection,
                            std::size_t target, Index current) {
  const Index anchor_index = index_of(entries, selection, selection.folder.anchor_path);
  // Without a shown anchor or a current entry the range is the target alone.
  const std::size_t anchor = anchor_index ? *anchor_index : (current ? *current : target);
  // The anchor may lie on either side of the target. Anchor 6 and target 3 give entries 3 to 6,
  // four paths in displayed order, not in the order of the move.
  const std::size_t low = std::min(anchor, target);
  const std::size_t high = std::max(anchor, target);
  std::vector<Path> range;
  range.reserve(high - low + 1);
  for (std::size_t i = low; i <= high; ++i) range.push_back(entries[i].path());
  // The range replaces the former selection, so moving back towards the anchor shrinks it.
  selection.folder.selected_paths = std::move(range);
  // The selected paths were written directly rather than through select_path_with_mode, so the
  // change has to be noted here.
  selection.folder.note_selection_changed();
  selection.folder.focus_path = entries[target].path();
  // Keeps the anchor in place, or fixes the fallback as the new one, so that the next range move
  // grows from the same entry.
  selection.folder.anchor_path = entries[anchor].path();
  set_status(selection, format_item_count(selection.folder.selected_paths.size(), "status.action.selected"));
}

// Applies the mode to the target and points both cursors at it.
Path land_on(NativeEntryList entries, NativeItemsViewSelection& selection,
             const NativeItemsViewContext& context, std::size_t target, NativeSelectionMode mode,
             Index range_current) {
  // The target must be a valid index; callers return early for an empty list and clamp the rest.
  const FileEntry& entry = entries[target];
  switch (mode) {
    case NativeSelectionMode::Replace:
      selection.folder.select_path_with_mode(entry.path(), NativeSelectionMode::Replace);
      set_status(selection, native_format_text("status.selected_name", {{"name", display_name(entry, context)}}));
      break;
    case NativeSelectionMode::Toggle:
      selection.folder.select_path_with_mode(entry.path(), NativeSelectionMode::Toggle);
      // Counted after the toggle, so the text shows the new number.
      set_status(selection, format_item_count(selection.folder.selected_paths.size(), "status.action.selected"));
      break;
    // The only mode that uses range_current.
    case NativeSelectionMode::Range: select_displayed_range(entries, selection, target, range_current); break;
  }
  selection.view.file_list_keyboard_focus = entry.path();
  selection.view.file_list_scroll_target = entry.path();
  // Set together with the paths above, so that the next lookup of this entry succeeds at its first
  // try.
  selection.view.cursor_index_hint = target;
  return entry.path();
}

// Leaves the folder's selection, focus and anchor alone, as the focus moves need. The hint may
// stay, since a lookup checks it against the list's size.
void clear_cursors_for_empty_list(NativeItemsViewSelection& selection) {
  selection.view.file_list_keyboard_focus.reset();
  selection.view.file_list_scroll_target.reset();
  set_status(selection, native_text("status.items_view_empty"));
}

// Touches nothing in the folder state, which is how the keyboard focus comes to stand apart from
// the folder focus.
Path focus_on(NativeEntryList entries, NativeItemsViewSelection& selection,
              const NativeItemsViewContext& context, std::size_t target) {
  const FileEntry& entry = entries[target];
  selection.view.file_list_keyboard_focus = entry.path();
  selection.view.file_list_scroll_target = entry.path();
  selection.view.cursor_index_hint = target;
  set_status(selection, native_format_text("status.focused", {{"name", display_name(entry, context)}}));
  return entry.path();
}

}  // namespace

bool native_items_view_rows_form_grid(NativeLocationKind location_kind, NativeFileViewMode view_mode) {
  if (location_kind == NativeLocationKind::Gallery) return true;
  // Any other location steps by single items, even in an icon view.
  const bool grid_location = location_kind == NativeLocationKind::Home || location_kind == NativeLocationKind::Trash ||
                             location_kind == NativeLocationKind::Folder;
  return grid_location && view_mode.is_icon_view();
}

std::optional<std::size_t> native_displayed_entry_index(NativeEntryList entries,
                                                        const std::optional<Path>& path,
                                                        std::optional<std::size_t> hint) {
  if (!path) return std::nullopt;
  // The hint may stem from an earlier, longer list, so its bounds are checked before the entry is
  // read.
  if (hint && *hint < entries.size() && entries[*hint].path_is(*path)) return hint;
  // Byte-equal spellings first; another spelling of the path only when needed.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].path_is(*path)) return i;
  }
  // A path with a single spelling needs no normalized key; the key then stays empty and is not
  // compared below.
  const bool one_spelling = has_one_spelling(path->native());
  const Path key = one_spelling ? Path() : Path(normalized_path_key(*path));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FileEntry& entry = entries[i];
    if (!one_spelling && entry.path_is(key)) return i;
    // An entry placed at a path of another spelling (listed entries are
    // their folder's path and their name).
    const Path* placed = entry.placed_path();
    // Covers the opposite case, where the entry's own path has the unusual spelling. The cheaper
    // tests come first, so paths_equal runs only for such entries.
    if (placed != nullptr && !has_one_spelling(placed->native()) && paths_equal(*placed, *path)) return i;
  }
  return std::nullopt;
}

// Used by the moves that select. It clears the folder's part, then shares the cursor reset and
// status text with the focus moves.
void clear_items_view_selection_for_empty_list(NativeItemsViewSelection& selection) {
  selection.folder.focus_path.reset();
  selection.folder.selected_paths.clear();
  selection.folder.note_selection_changed();
  selection.folder.anchor_path.reset();
  clear_cursors_for_empty_list(selection);
}

std::optional<Path> move_file_list_focus(NativeEntryList entries, NativeItemsViewSelection& selection,
                                         const NativeItemsViewContext& context, bool forward) {
  if (entries.empty()) {
    clear_cursors_for_empty_list(selection);
    return std::nullopt;
  }
  // The keyboard focus leads here, the reverse of a plain selecting move, so repeated Control+Down
  // carries on from where the last one stopped.
  const Index current = first_of(index_of(entries, selection, selection.view.file_list_keyboard_focus),
                                 index_of(entries, selection, selection.folder.focus_path));
  // With neither cursor shown, both directions start at the first entry.
  const std::size_t target = current ? clamped_target(*current, 1, forward, entries.size()) : 0;
  return focus_on(entries, selection, context, target);
}

std::optional<Path> move_file_list_focus_to_edge(NativeEntryList entries,
                                                 NativeItemsViewSelection& selection,
                                                 const NativeItemsViewContext& context, bool to_first) {
  if (entries.empty()) {
    clear_cursors_for_empty_list(selection);
    return std::nullopt;
  }
  // size() - 1 is valid only because the empty list has returned above.
  return focus_on(entries, selection, context, to_first ? 0 : entries.size() - 1);
}

std::optional<Path> select_offset_displayed_entry_with_endpoint_mode(NativeEntryList entries,
                                                                     NativeItemsViewSelection& selection,
                                                                     const NativeItemsViewContext& context,
                                                                     bool forward, NativeSelectionMode mode,
                                                                     bool from_keyboard_focus, std::uint32_t step) {
  if (entries.empty()) {
    clear_items_view_selection_for_empty_list(selection);
    return std::nullopt;
  }
  const Index folder_focus = index_of(entries, selection, selection.folder.focus_path);
  const Index keyboard_focus = index_of(entries, selection, selection.view.file_list_keyboard_focus);
  // The flag picks which cursor leads; the other serves only if the first is not shown. With the
  // folder focus at 4 and the keyboard focus at 9, one step forward goes to 5 without the flag and
  // to 10 with it.
  const Index current = from_keyboard_focus ? first_of(keyboard_focus, folder_focus) : first_of(folder_focus, keyboard_focus);
  // With no current entry the step is ignored and the first entry is the target.
  const std::size_t target = current ? clamped_target(*current, step, forward, entries.size()) : 0;
  // A range grows from the anchor, else from the folder focus alone.
  return land_on(entries, selection, context, target, mode, folder_focus);
}

std::optional<Path> select_grid_row_displayed_entry(NativeEntryList entries,
                                                    NativeItemsViewSelection& selection,
                                                    const NativeItemsViewContext& context, bool forward) {
  // With 5 columns, Down from 12 goes to 17. With only 15 entries it stops at 14, the last one,
  // even though that lies in another column.
  const std::uint32_t step = native_items_view_rows_form_grid(context.location_kind, context.view_mode)
                                 ? at_least_one(context.column_count)
                                 : 1;
  return select_offset_displayed_entry_with_endpoint_mode(entries, selection, context, forward,
                                                          NativeSelectionMode::Replace, false, step);
}

std::optional<Path> select_paged_displayed_entry_with_mode(NativeEntryList entries,
                                                           NativeItemsViewSelection& selection,
                                                           const NativeItemsViewContext& context, bool forward,
                                                           NativeSelectionMode mode) {
  if (entries.empty()) {
    clear_items_view_selection_for_empty_list(selection);
    return std::nullopt;
  }
  // Kept apart from the current entry, because land_on gets the folder focus alone as the start of
  // a range that has no anchor.
  const Index folder_focus = index_of(entries, selection, selection.folder.focus_path);
  const Index current =
      first_of(folder_focus, index_of(entries, selection, selection.view.file_list_keyboard_focus));
  // The page is counted in entries, not rows: a page size of 20 takes index 5 to 25.
  const std::size_t target =
      current ? clamped_target(*current, at_least_one(context.page_size), forward, entries.size()) : 0;
  return land_on(entries, selection, context, target, mode, folder_focus);
}

std::optional<Path> select_edge_displayed_entry_with_endpoint_mode(NativeEntryList entries,
                                                                   NativeItemsViewSelection& selection,
                                                                   const NativeItemsViewContext& context,
                                                                   bool to_first, NativeSelectionMode mode,
                                                                   bool from_keyboard_focus) {
  if (entries.empty()) {
    clear_items_view_selection_for_empty_list(selection);
    return std::nullopt;
  }
  const Index folder_focus = index_of(entries, selection, selection.folder.focus_path);
  const Index keyboard_focus = index_of(entries, selection, selection.view.file_list_keyboard_focus);
  const Index current = from_keyboard_focus ? first_of(keyboard_focus, folder_focus) : first_of(folder_focus, keyboard_focus);
  // Unlike the offset and page moves, this passes the current entry, which may be the keyboard
  // focus. With 10 entries, no anchor or folder focus shown and the keyboard focus at 4, Shift+End
  // selects 4 to 9.
  return land_on(entries, selection, context, to_first ? 0 : entries.size() - 1, mode, current);
}

std::optional<Path> toggle_focused_displayed_entry_selection(NativeEntryList entries,
                                                            NativeItemsViewSelection& selection,
                                                            const NativeItemsViewContext& /*context*/) {
  if (entries.empty()) {
    clear_items_view_selection_for_empty_list(selection);
    return std::nullopt;
  }
  // The same order as in move_file_list_focus, so the toggle acts on the entry that Control with
  // the arrows last reached.
  const Index current = first_of(index_of(entries, selection, selection.view.file_list_keyboard_focus),
                                 index_of(entries, selection, selection.folder.focus_path));
  const Path& path = entries[current.value_or(0)].path();
  // This function does not go through land_on, so it has to set the hint and the cursors itself.
  selection.view.cursor_index_hint = current.value_or(0);
  selection.folder.select_path_with_mode(path, NativeSelectionMode::Toggle);
  selection.folder.focus_path = path;
  // With the anchor here, a following Shift move ranges from the toggled entry.
  selection.folder.anchor_path = path;
  selection.view.file_list_keyboard_focus = path;
  selection.view.file_list_scroll_target = path;
  set_status(selection, format_item_count(selection.folder.selected_paths.size(), "status.action.selected"));
  return path;
}

}  // namespace quillmere::native
