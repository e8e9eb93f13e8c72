// The folder tree's rows and its keyboard operations. The rows are kept as a
// snapshot with the key they were built for; a stale snapshot stays on screen
// while a background build makes the new rows (one build at a time, the
// newest key waiting), and the keyboard operations, which must act on the
// rows as they are now, build them at once when the snapshot is stale.

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/typeahead_selection.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;
using Landed = Result<std::optional<fs::path>>;

// Gathers what the rows depend on into one value, so that comparing two keys tells whether a
// snapshot still fits. The refresh generation is part of it because a change on disk alters none
// of the other fields. The repository stays null unless excluded items are shown, a plain folder
// is open and its git snapshot covers that folder.
NativeNavigationTreeRowsLoadKey NativeQuillmereApp::navigation_tree_rows_key() const {
  const NativeViewOptions& view = folder_options.folder_options_view;
  return {.tree_root = state.tree_root,
          .current_folder = state.current_path,
          .expanded_tree_paths = state.expanded_tree_paths,
          .show_git_checkout_excluded = view.show_git_checkout_excluded,
          .show_hidden = view.show_hidden,
          .hide_protected_os_files = view.hide_protected_os_files,
          .refresh_generation = navigation_tree.refresh_generation,
          // The record of the snapshot the window has made for the current
          // folder: the tree's builds run no git of their own.
          .git_repository = view.show_git_checkout_excluded && location_kind == NativeLocationKind::Folder &&
                                    git_checkout_excluded.snapshot_for(state.current_path)
                                ? git_checkout_excluded.repository
                                : nullptr};
}

// Returns rows that match the present state, building them on the calling thread when the snapshot
// was made for another key. A failed build returns its error and leaves the old snapshot on
// screen. Callers get their own vector, so an index or reference into it stays good if the
// snapshot is replaced later.
Result<std::vector<FolderTreeRow>> NativeQuillmereApp::navigation_folder_tree_rows() {
  NativeNavigationTreeRowsLoadKey key = navigation_tree_rows_key();
  if (navigation_tree.snapshot && navigation_tree.snapshot->key == key) return navigation_tree.snapshot->rows;
  Result<std::vector<FolderTreeRow>> rows = native_navigation_folder_tree_rows(key);
  if (!rows) return rows;
  // The rows are copied into the snapshot, because the same vector is still to be returned; the
  // key is no longer needed and moves.
  navigation_tree.snapshot = NativeNavigationTreeRowsSnapshot{std::move(key), *rows};
  return rows;
}

// The counterpart of navigation_folder_tree_rows that builds nothing itself: it hands the key to
// the jobs, and the rows come back through accept_navigation_tree_rows. Nothing is requested while
// the snapshot still fits.
void NativeQuillmereApp::request_background_navigation_tree_rows_load() {
  NativeNavigationTreeRowsLoadKey key = navigation_tree_rows_key();
  if (navigation_tree.snapshot && navigation_tree.snapshot->key == key) return;
  navigation_tree.jobs.request(key);
}

// Takes the finished builds and returns true if one became the snapshot. A result must match the
// key as it is now, not as it was when requested: if a folder was expanded in the meantime, the
// expanded paths differ and the rows are refused.
bool NativeQuillmereApp::accept_navigation_tree_rows() {
  bool accepted = false;
  const NativeNavigationTreeRowsLoadKey key = navigation_tree_rows_key();
  for (NativeNavigationTreeRowsLoadResult& result : navigation_tree.jobs.take_results()) {
    // Rows for a key the window left behind, and failures, are dropped: the
    // rows on screen stay, and the next drawing asks again.
    if (!(result.key == key) || !result.rows) continue;
    navigation_tree.snapshot = NativeNavigationTreeRowsSnapshot{std::move(result.key), std::move(*result.rows)};
    accepted = true;
  }
  return accepted;
}

// Makes the snapshot stale without discarding it. If it was built at generation 4, the next key
// carries 5 and no longer equals it; a build requested at 4 and still under way is refused for the
// same reason.
void NativeQuillmereApp::drop_navigation_tree_rows() {
  // The rows on screen stay until the new ones are built; the keyboard's
  // operations build them at once.
  ++navigation_tree.refresh_generation;
}

// Removes the paths inside the volume from the state the tree is built from: expanded folders,
// root and focus. The rows are marked stale at the end in any case, since a row may show the
// volume though none of these paths did.
void NativeQuillmereApp::forget_navigation_tree_volume(const fs::path& volume) {
  std::erase_if(state.expanded_tree_paths, [&](const fs::path& path) { return path_starts_with(path, volume); });
  // A tree rooted in the volume has nothing left to show: it starts at home.
  if (path_starts_with(state.tree_root, volume)) state.tree_root = state.home_path;
  if (navigation_tree.tree_focus_path && path_starts_with(*navigation_tree.tree_focus_path, volume)) {
    navigation_tree.tree_focus_path.reset();
  }
  drop_navigation_tree_rows();
}

// Makes the watched folders those expanded in the snapshot, and returns true when the rows were
// marked stale. Without a snapshot there is nothing to watch.
bool NativeQuillmereApp::keep_navigation_tree_watch_current() {
  if (!navigation_tree.snapshot) {
    navigation_tree.watch.clear();
    return false;
  }
  // Rows read before their folder's watch began are read once more.
  const bool added =
      navigation_tree.watch.watch_exactly(native_navigation_tree_expanded_folders(navigation_tree.snapshot->rows));
  // take_changed stands first so that it runs even when a folder was added. The other way round it
  // would be skipped, and a change already covered by this refresh would be left for the next
  // call.
  if (!navigation_tree.watch.take_changed() && !added) return false;
  drop_navigation_tree_rows();
  return true;
}

// Both a failed build and a tree without an active row give no path here; a caller that needs the
// error must ask for the rows itself.
std::optional<fs::path> NativeQuillmereApp::navigation_tree_active_path() {
  Result<std::vector<FolderTreeRow>> rows = navigation_folder_tree_rows();
  if (!rows) return std::nullopt;
  const auto active = native_navigation_tree_active_row(*rows, navigation_tree.tree_focus_path);
  if (!active) return std::nullopt;
  return (*rows)[*active].path.path();
}

// Sets focus, pending scroll and keyboard flag together, so that the row the keyboard acts on is
// also the one brought into view. It does not check that the path is among the rows.
void NativeQuillmereApp::request_navigation_tree_scroll_to_path(const fs::path& path) {
  navigation_tree.tree_focus_path = path;
  navigation_tree.pending_tree_scroll_path = path;
  navigation_tree.keyboard_on_tree_row = true;
}

namespace {

// The status line of a tree operation: "{title} ..." of the row.
void report(NativeStatusTexts& status, const char* key, const fs::path& root, const fs::path& path) {
  status.status_message = native_format_text(key, {{"title", native_navigation_tree_status_title(root, path)}});
  status.error_message.reset();
}

}  // namespace

// The keyboard operations share this shape: fetch current rows, find the active one, act, then set
// focus and status line. They return the path landed on, nothing when there was nothing to do, or
// the error that stopped them.
Landed NativeQuillmereApp::move_navigation_tree_focus(bool down) {
  Result<std::vector<FolderTreeRow>> rows = navigation_folder_tree_rows();
  if (!rows) return std::unexpected(rows.error());
  const auto active = native_navigation_tree_active_row(*rows, navigation_tree.tree_focus_path);
  if (!active) {
    navigation_tree.tree_focus_path.reset();
    return std::nullopt;
  }
  // An active row exists, so the list is not empty. The path is copied out because it is used as
  // the new focus, in the status line and as the result.
  const fs::path path = (*rows)[native_navigation_tree_moved_row(*active, rows->size(), down)].path.path();
  request_navigation_tree_scroll_to_path(path);
  report(status, "status.nav_focused", state.tree_root, path);
  return path;
}

// Acts only on a collapsed row that has children; otherwise state and status line stay untouched.
// Expanding changes the key, so the next request for rows builds them with the children.
Landed NativeQuillmereApp::expand_navigation_tree_selection() {
  Result<std::vector<FolderTreeRow>> rows = navigation_folder_tree_rows();
  if (!rows) return std::unexpected(rows.error());
  const auto active = native_navigation_tree_active_row(*rows, navigation_tree.tree_focus_path);
  if (!active || !(*rows)[*active].has_children || (*rows)[*active].expanded) return std::nullopt;
  const fs::path path = (*rows)[*active].path.path();
  state.expand_tree_path(path);
  request_navigation_tree_scroll_to_path(path);
  report(status, "status.nav_expanded", state.tree_root, path);
  return path;
}

// The mirror of expanding: only an expanded row with children is collapsed, and the focus stays on
// it.
Landed NativeQuillmereApp::collapse_navigation_tree_selection() {
  Result<std::vector<FolderTreeRow>> rows = navigation_folder_tree_rows();
  if (!rows) return std::unexpected(rows.error());
  const auto active = native_navigation_tree_active_row(*rows, navigation_tree.tree_focus_path);
  if (!active || !(*rows)[*active].has_children || !(*rows)[*active].expanded) return std::nullopt;
  const fs::path path = (*rows)[*active].path.path();
  state.collapse_tree_path(path);
  request_navigation_tree_scroll_to_path(path);
  report(status, "status.nav_collapsed", state.tree_root, path);
  return path;
}

Landed NativeQuillmereApp::open_focused_navigation_tree_item() {
  Result<std::vector<FolderTreeRow>> rows = navigation_folder_tree_rows();
  if (!rows) return std::unexpected(rows.error());
  const auto active = native_navigation_tree_active_row(*rows, navigation_tree.tree_focus_path);
  if (!active) return std::nullopt;
  const fs::path path = (*rows)[*active].path.path();
  // Navigation comes before focus and status line, so a folder that cannot be opened leaves both
  // as they were.
  if (Status opened = navigate_to_with_history(path); !opened) return std::unexpected(opened.error());
  request_navigation_tree_scroll_to_path(path);
  report(status, "status.nav_opened", state.tree_root, path);
  return path;
}

// Goes one step deeper: a collapsed row is expanded and the window stays where it is, while a row
// already expanded opens its first child.
Landed NativeQuillmereApp::expand_or_enter_navigation_tree_selection() {
  Result<std::vector<FolderTreeRow>> rows = navigation_folder_tree_rows();
  if (!rows) return std::unexpected(rows.error());
  const auto active = native_navigation_tree_active_row(*rows, navigation_tree.tree_focus_path);
  if (!active) return std::nullopt;
  const FolderTreeRow& row = (*rows)[*active];
  if (row.has_children && !row.expanded) return expand_navigation_tree_selection();
  // The first child, if shown, is the very next row and one level deeper: for an active row 3 at
  // depth 1, row 4 must have depth 2. At depth 1 it would be a sibling. The bounds test comes
  // first, as the active row may be the last.
  if (!row.expanded || *active + 1 >= rows->size() || (*rows)[*active + 1].depth != row.depth + 1) {
    return std::nullopt;
  }
  const fs::path child = (*rows)[*active + 1].path.path();
  if (Status opened = navigate_to_with_history(child); !opened) return std::unexpected(opened.error());
  request_navigation_tree_scroll_to_path(child);
  report(status, "status.nav_opened", state.tree_root, child);
  return child;
}

// Goes one step back: an expanded row is collapsed, any other opens its parent folder. A row at
// depth 0 is not collapsed here and goes straight to the parent test.
Landed NativeQuillmereApp::collapse_or_parent_navigation_tree_selection() {
  Result<std::vector<FolderTreeRow>> rows = navigation_folder_tree_rows();
  if (!rows) return std::unexpected(rows.error());
  const auto active = native_navigation_tree_active_row(*rows, navigation_tree.tree_focus_path);
  if (!active) return std::nullopt;
  const FolderTreeRow& row = (*rows)[*active];
  if (row.depth > 0 && row.has_children && row.expanded) return collapse_navigation_tree_selection();
  const std::optional<fs::path> parent = path_parent(row.path.path());
  // Keeps the move inside the tree: with the root at /a/b, the parent of /a/b/c is accepted, while
  // the parent of /a/b is /a and ends the operation with nothing done.
  if (!parent || !path_starts_with(*parent, state.tree_root)) return std::nullopt;
  const fs::path target = *parent;
  if (Status opened = navigate_to_with_history(target); !opened) return std::unexpected(opened.error());
  request_navigation_tree_scroll_to_path(target);
  report(status, "status.nav_opened", state.tree_root, target);
  return target;
}

Landed NativeQuillmereApp::expand_all_navigation_tree_subfolders() {
  Result<std::vector<FolderTreeRow>> rows = navigation_folder_tree_rows();
  if (!rows) return std::unexpected(rows.error());
  const auto active = native_navigation_tree_active_row(*rows, navigation_tree.tree_focus_path);
  // Unlike the single expand, a row that is already expanded is accepted, since folders deeper
  // down may still be collapsed.
  if (!active || !(*rows)[*active].has_children) return std::nullopt;
  const fs::path top = (*rows)[*active].path.path();
  state.expand_tree_path(top);
  // One pass per level: the rows are read again after each, until no folder
  // below is left collapsed; the deepest rows come marked expanded.
  while (true) {
    // Each pass changed the expanded paths, so this builds anew. With top/a/b/c, the first pass
    // expands a, the second b, and the third finds nothing collapsed. An error midway keeps the
    // expansions made so far.
    Result<std::vector<FolderTreeRow>> now = navigation_folder_tree_rows();
    if (!now) return std::unexpected(now.error());
    std::vector<fs::path> collapsed;
    for (const FolderTreeRow& row : *now) {
      const fs::path path = row.path.path();
      if (row.has_children && !row.expanded && !paths_equal(path, top) && path_starts_with(path, top)) {
        collapsed.push_back(path);
      }
    }
    if (collapsed.empty()) break;
    for (const fs::path& path : collapsed) state.expand_tree_path(path);
  }
  request_navigation_tree_scroll_to_path(top);
  report(status, "status.nav_all_expanded", state.tree_root, top);
  return top;
}

// Opens the chain of folders down to the focused item if that is a folder, otherwise down to the
// current folder. Only expansion and status line change; the tree's own focus stays.
fs::path NativeQuillmereApp::expand_navigation_tree_to_selection() {
  fs::path target = state.current_path;
  if (state.focus_path) {
    std::error_code error;
    // The overload with an error code does not throw: a focused item that is a file, is gone or
    // cannot be read leaves the current folder as the target.
    if (fs::is_directory(*state.focus_path, error) && !error) target = *state.focus_path;
  }
  state.expand_tree_path_chain(target, true);
  status.status_message = native_format_text("status.navigation_expanded_to", {{"name", native_path_title(target)}});
  status.error_message.reset();
  return target;
}

// A nonzero value moves the focus down, zero up. A command that is not listed gives the same empty
// result as an operation with nothing to do.
Landed NativeQuillmereApp::run_navigation_tree_command(const NativeQuillmereCommand& command) {
  switch (command.kind) {
    case NativeCommandKind::MoveNavigationTreeFocus: return move_navigation_tree_focus(command.value != 0);
    case NativeCommandKind::OpenFocusedNavigationTreeItem: return open_focused_navigation_tree_item();
    case NativeCommandKind::ExpandOrEnterNavigationTreeSelection: return expand_or_enter_navigation_tree_selection();
    case NativeCommandKind::CollapseOrParentNavigationTreeSelection:
      return collapse_or_parent_navigation_tree_selection();
    case NativeCommandKind::ExpandNavigationTreeSelection: return expand_navigation_tree_selection();
    case NativeCommandKind::CollapseNavigationTreeSelection: return collapse_navigation_tree_selection();
    case NativeCommandKind::ExpandAllNavigationTreeSubfolders: return expand_all_navigation_tree_subfolders();
    default: return std::nullopt;
  }
}

// The text goes into the typeahead first, so refused input returns before any rows are built. The
// search then uses the whole buffer, not just the newest text, and starts from the active row.
Landed NativeQuillmereApp::focus_navigation_tree_by_typeahead_text(std::string_view text, NativeInstant now) {
  if (!accept_typeahead_text(navigation_tree.typeahead, text, now)) return std::nullopt;
  Result<std::vector<FolderTreeRow>> rows = navigation_folder_tree_rows();
  if (!rows) return std::unexpected(rows.error());
  const auto active = native_navigation_tree_active_row(*rows, navigation_tree.tree_focus_path);
  if (!active) {
    navigation_tree.tree_focus_path.reset();
    return std::nullopt;
  }
  const std::string& buffer = navigation_tree.typeahead.buffer;
  const auto match = native_navigation_tree_typeahead_row(*rows, *active, buffer, navigation_tree.typeahead.extended);
  // A miss leaves the focus where it was and names the query on the status line; the empty result
  // therefore does not mean that nothing was shown.
  if (!match) {
    status.status_message = native_format_text("status.no_nav_typeahead", {{"query", buffer}});
    status.error_message.reset();
    return std::nullopt;
  }
  const fs::path path = (*rows)[*match].path.path();
  request_navigation_tree_scroll_to_path(path);
  report(status, "status.nav_focused_typed", state.tree_root, path);
  return path;
}

}  // namespace quillmere::native
