// Clicks in the file view that every view shares: a primary click on an
// item (selection by mode, the keyboard focus, the click that renames the
// only selected item) and a click on empty space.

#include <algorithm>
#include <chrono>

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/item_counts.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// A second plain click this soon belongs to a double-click.
constexpr std::chrono::milliseconds kRenameClickSpacing{500};

}  // namespace

// Both ends are looked up in the entries as displayed now, so the range follows the current sort
// and not the order of earlier clicks. Returns an error, with the selection untouched, only when
// the displayed entries cannot be had.
Status NativeQuillmereApp::select_displayed_range_to_path(const fs::path& path) {
  auto shown = displayed_entries_view();
  if (!shown) return std::unexpected(shown.error());
  auto index_of = [&](const fs::path& wanted) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < shown->entries.size(); ++i) {
      if (shown->entries[i].path_is(wanted) || paths_equal(shown->entries[i].path(), wanted)) return i;
    }
    return std::nullopt;
  };
  const std::optional<std::size_t> target = index_of(path);
  const std::optional<std::size_t> anchor = state.anchor_path ? index_of(*state.anchor_path) : std::nullopt;
  // Without an anchor, or with either end absent from the displayed entries, there is no range to
  // span, so the item is selected alone.
  if (!target || !anchor) {
    state.select_path_with_mode(path, NativeSelectionMode::Replace);
    return {};
  }
  // In the order shown, from the anchor, which stays.
  const fs::path kept_anchor = *state.anchor_path;
  std::vector<fs::path> range;
  // Both ends count: with the anchor at index 5 and the target at 2 this is 5 - 2 + 1 = 4, and the
  // loop takes indexes 2 to 5.
  const std::size_t step_count = std::max(*anchor, *target) - std::min(*anchor, *target) + 1;
  range.reserve(step_count);
  for (std::size_t i = std::min(*anchor, *target); i <= std::max(*anchor, *target); ++i) {
    range.push_back(shown->entries[i].path());
  }
  // The list is written directly here, not through select_path_with_mode, so the change has to be
  // announced by the call that follows.
  state.selected_paths = std::move(range);
  state.note_selection_changed();
  state.focus_path = path;
  // Keeping the anchor lets the next range click pivot on the same item, while the focus moves to
  // the clicked one.
  state.anchor_path = kept_anchor;
  return {};
}

Status NativeQuillmereApp::handle_file_list_primary_click_for_path(const fs::path& path, NativeSelectionMode mode,
                                                                   NativeInstant now) {
  inline_rename.pending_rename_click.reset();
  // A click on another item ends the rename first; if that fails, the selection and the focus stay
  // as they were.
  if (inline_rename.rename && !paths_equal(inline_rename.rename->path, path)) {
    if (Status finished = finish_active_rename_for_click_away(); !finished) return finished;
  }
  const bool only_selected =
      state.selected_paths.size() == 1 && paths_equal(state.selected_paths.front(), path) && state.focus_path &&
      paths_equal(*state.focus_path, path);
  const auto& last = items_view.last_plain_click;
  // A plain click at 0 ms is stored; one at 300 ms on the same item is too soon, selects again and
  // is stored in turn, so a third is measured from 300 ms. At exactly 500 ms apart it no longer
  // counts as soon.
  const bool soon_after_last = last && paths_equal(last->first, path) && now - last->second < kRenameClickSpacing;
  if (mode == NativeSelectionMode::Replace && only_selected && !soon_after_last &&
      !entry_is_git_checkout_excluded(path)) {
    items_view.file_list_keyboard_focus = path;
    note_item_click_for_rename(path, true, false, now);
    return {};
  }
  items_view.file_list_keyboard_focus = path;
  if (mode == NativeSelectionMode::Range) {
    if (Status ranged = select_displayed_range_to_path(path); !ranged) return ranged;
  } else {
    state.select_path_with_mode(path, mode);
  }
  if (mode == NativeSelectionMode::Replace && state.selected_paths.size() == 1) {
    items_view.last_plain_click = std::pair(path, now);
  }
  return {};
}

// The rename is finished before anything is cleared, so a failure there leaves the selection, the
// anchor and any drag in place.
Status NativeQuillmereApp::handle_file_list_empty_space_click() {
  if (inline_rename.rename) {
    if (Status finished = finish_active_rename_for_click_away(); !finished) return finished;
  }
  state.clear_selection();
  state.focus_path.reset();
  state.anchor_path.reset();
  items_view.file_list_keyboard_focus.reset();
  items_view.file_list_scroll_target.reset();
  inline_rename.pending_rename_click.reset();
  marquee.file_list_mouse_range_anchor.reset();
  clipboard_drag.drags.drag_payload.reset();
  clipboard_drag.drags.finder_drag_request.reset();
  // The view keeps the keyboard although no item in it has the focus any more.
  keyboard_focus.focus_region = NativeFocusRegion::ItemsView;
  status.status_message = format_item_count(0, "status.action.selected");
  status.error_message.reset();
  return {};
}

}  // namespace quillmere::native
