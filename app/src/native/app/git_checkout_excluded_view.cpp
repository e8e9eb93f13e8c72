// The Git checkout-excluded view on the window: the snapshot of the current
// folder's placeholders (made on a background job; the frame step takes it),
// the placeholder test, the virtual folder that exists only in Git, the
// guard that keeps file actions off placeholders, and the view option.

#include <algorithm>

#include "native/app/native_quillmere_app.h"
#include "native/app_state/selection_pruning.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"
#include "shell/window_shell.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

bool exists_following_links(const fs::path& path) { return platform::read_path_metadata(path, true).has_value(); }

void wake_window() { shell::request_window_repaint_from_any_thread(); }

}  // namespace

void NativeQuillmereApp::request_git_checkout_excluded_snapshot() {
  NativeGitCheckoutExcludedViewState& view = git_checkout_excluded;
  const fs::path& folder = state.current_path;
  if (location_kind != NativeLocationKind::Folder || view.snapshot_for(folder)) return;
  // Git runs once the first frame is on screen.
  if (window.holding_work_for_first_frame) return;
  if (view.failed_folder && paths_equal(*view.failed_folder, folder)) return;
  if (view.job.awaited && paths_equal(*view.job.awaited, folder)) return;
  start_git_checkout_excluded_snapshot_job();
}

void NativeQuillmereApp::start_git_checkout_excluded_snapshot_job() {
  NativeGitCheckoutExcludedViewState& view = git_checkout_excluded;
  auto sender = view.job.restart(state.current_path);
  native_start_git_checkout_excluded_snapshot_job(state.current_path, std::move(sender), view.job.cancel, wake_window);
}

Result<const NativeGitCheckoutExcludedEntriesSnapshot*>
NativeQuillmereApp::current_git_checkout_excluded_entries_snapshot() {
  const NativeGitCheckoutExcludedViewState& view = git_checkout_excluded;
  if (const auto* snapshot = view.snapshot_for(state.current_path)) return snapshot;
  if (view.failed_folder && paths_equal(*view.failed_folder, state.current_path) && view.failure) {
    return std::unexpected(*view.failure);
  }
  request_git_checkout_excluded_snapshot();
  return nullptr;
}

bool NativeQuillmereApp::take_git_checkout_excluded_snapshot() {
  NativeGitCheckoutExcludedViewState& view = git_checkout_excluded;
  request_git_checkout_excluded_snapshot();
  std::optional<NativeGitCheckoutExcludedSnapshotJobResult> result = view.job.take();
  if (!result) return false;
  if (!paths_equal(result->folder, state.current_path)) return false;
  if (!result->snapshot) {
    view.clear();
    view.failed_folder = result->folder;
    view.failure = result->snapshot.error();
  } else {
    const bool virtual_folder = result->snapshot->in_sparse_checkout && !result->folder_on_disk;
    view.store(std::move(*result->snapshot), result->folder_on_disk);
    // A virtual folder shows its placeholders as its entries: a refreshed
    // list replaces them.
    if (virtual_folder && location_kind == NativeLocationKind::Folder) {
      const std::vector<FileEntry>& fresh = result->virtual_folder_entries;
      const bool same = fresh.size() == state.entries.size() &&
                        std::equal(fresh.begin(), fresh.end(), state.entries.begin(), native_file_entries_equal);
      if (!same) state.replace_current_directory_entries_preserving_selection(result->folder, std::move(result->virtual_folder_entries));
    }
  }
  invalidate_search_results();
  if (std::exchange(view.show_when_ready, false)) set_show_git_checkout_excluded_items(true);
  return true;
}

void NativeQuillmereApp::clear_git_checkout_excluded_entries_snapshot() {
  git_checkout_excluded.clear();
  // The folder tree's rows are keyed by the snapshot's record, so they are
  // made again without it (on their background build).
  invalidate_search_results();
}

bool NativeQuillmereApp::entry_is_git_checkout_excluded(const fs::path& path) const {
  if (!folder_options.folder_options_view.show_git_checkout_excluded) return false;
  if (!git_checkout_excluded.snapshot_for(state.current_path)) return false;
  // The cheap test first: only a listed placeholder is asked of the disk,
  // where a real item of the same name wins.
  return git_checkout_excluded.lists_placeholder(path) && !exists_following_links(path);
}

bool NativeQuillmereApp::current_folder_is_git_checkout_excluded_virtual() const {
  if (location_kind != NativeLocationKind::Folder) return false;
  const NativeGitCheckoutExcludedEntriesSnapshot* snapshot = git_checkout_excluded.snapshot_for(state.current_path);
  return snapshot != nullptr && snapshot->in_sparse_checkout && !git_checkout_excluded.folder_on_disk;
}

bool NativeQuillmereApp::current_folder_offers_git_checkout_excluded_view() const {
  if (location_kind != NativeLocationKind::Folder) return false;
  const NativeGitCheckoutExcludedEntriesSnapshot* snapshot = git_checkout_excluded.snapshot_for(state.current_path);
  return snapshot != nullptr && snapshot->in_sparse_checkout;
}

IoError NativeQuillmereApp::git_checkout_excluded_blocked_error() {
  IoError error = native_git_checkout_excluded_blocked_error();
  status.status_message = error.display_text();
  status.error_message = error.display_text();
  return error;
}

Status NativeQuillmereApp::ensure_selection_has_no_git_checkout_excluded_entries() {
  for (const fs::path& path : state.selected_paths) {
    if (entry_is_git_checkout_excluded(path)) return std::unexpected(git_checkout_excluded_blocked_error());
  }
  return {};
}

std::vector<fs::path> NativeQuillmereApp::selected_paths_excluding_git_checkout_excluded() const {
  std::vector<fs::path> kept;
  for (const fs::path& path : state.selected_paths) {
    if (!entry_is_git_checkout_excluded(path)) kept.push_back(path);
  }
  return kept;
}

std::string NativeQuillmereApp::file_entry_type_label_for_view(const FileEntry& entry) const {
  if (entry_is_git_checkout_excluded(entry.path())) return native_git_checkout_excluded_type_label();
  return native_file_type_label_for_entry(entry);
}

Result<bool> NativeQuillmereApp::navigate_to_git_checkout_excluded_virtual_folder_with_history(const fs::path& target) {
  if (!folder_options.folder_options_view.show_git_checkout_excluded || exists_following_links(target)) return false;
  // The placeholders come from the current folder's repository record: no
  // git runs here. While the snapshot is still being made there is none.
  Result<const NativeGitCheckoutExcludedEntriesSnapshot*> current = current_git_checkout_excluded_entries_snapshot();
  if (!current) return std::unexpected(current.error());
  if (*current == nullptr || !(*current)->in_sparse_checkout || !(*current)->repository) return false;
  NativeGitCheckoutExcludedEntriesSnapshot snapshot{
      .folder = target,
      .entries = native_git_checkout_excluded_repository_entries_for_path(*(*current)->repository, target),
      .repository = (*current)->repository,
      .in_sparse_checkout = true};
  if (snapshot.entries.empty()) return false;
  show_git_checkout_excluded_virtual_folder(std::move(snapshot), true);
  return true;
}

bool NativeQuillmereApp::step_into_git_checkout_excluded_virtual_folder(const fs::path& target) {
  if (!folder_options.folder_options_view.show_git_checkout_excluded || exists_following_links(target)) return false;
  // The record kept with the last snapshot, whichever folder it was for:
  // after Back from a virtual folder the real parent's own snapshot may
  // still be on its way, and the record knows the whole repository.
  const std::optional<NativeGitCheckoutExcludedEntriesSnapshot>& kept = git_checkout_excluded.git_checkout_excluded_snapshot;
  if (!kept || !kept->in_sparse_checkout || !kept->repository) return false;
  NativeGitCheckoutExcludedEntriesSnapshot snapshot{
      .folder = target,
      .entries = native_git_checkout_excluded_repository_entries_for_path(*kept->repository, target),
      .repository = kept->repository,
      .in_sparse_checkout = true};
  if (snapshot.entries.empty()) return false;
  show_git_checkout_excluded_virtual_folder(std::move(snapshot), false);
  location_kind = NativeLocationKind::Folder;
  return true;
}

void NativeQuillmereApp::show_git_checkout_excluded_virtual_folder(NativeGitCheckoutExcludedEntriesSnapshot snapshot,
                                                                   bool record_history) {
  const fs::path target = snapshot.folder;
  std::vector<FileEntry> entries = snapshot.entries;
  const fs::path previous = state.current_path;
  const bool same_folder = paths_equal(target, previous);
  state.navigate_to_entries(target, std::move(entries));
  clear_git_checkout_excluded_entries_snapshot();
  git_checkout_excluded.store(std::move(snapshot), false);
  if (!same_folder) {
    apply_resolved_view_mode_for_current_folder();
    location_kind = NativeLocationKind::Folder;
    // A virtual folder is neither listed nor watched.
    listing.awaited_listing_path.reset();
    clear_current_folder_watcher();
    if (record_history) {
      history.back.push_back(previous);
      history.forward.clear();
    }
    request_navigation_tree_scroll_to_path(target);
  }
  sync_address_bar_to_current_path();
  sync_active_tab_to_current_location();
  status.error_message.reset();
}

void NativeQuillmereApp::clear_git_checkout_excluded_selection_if_needed() {
  const NativeGitCheckoutExcludedEntriesSnapshot* snapshot = git_checkout_excluded.snapshot_for(state.current_path);
  if (snapshot == nullptr) return;
  if (folder_options.folder_options_view.show_git_checkout_excluded &&
      location_kind == NativeLocationKind::Folder && snapshot->in_sparse_checkout) {
    return;  // the placeholders are shown
  }
  if (snapshot->entries.empty()) return;
  native_retain_selection_where(state, [this](const fs::path& path) {
    return !git_checkout_excluded.lists_placeholder(path);
  });
}

void NativeQuillmereApp::set_show_git_checkout_excluded_items(bool show) {
  NativeViewOptions& options = folder_options.folder_options_view;
  git_checkout_excluded.show_when_ready = false;
  const char* text = "status.git_checkout_excluded_hidden";
  if (show) {
    bool available = false;
    if (location_kind == NativeLocationKind::Folder) {
      Result<const NativeGitCheckoutExcludedEntriesSnapshot*> snapshot =
          current_git_checkout_excluded_entries_snapshot();
      if (snapshot && *snapshot == nullptr) {
        // Still being made: its arrival decides.
        git_checkout_excluded.show_when_ready = true;
        return;
      }
      available = snapshot && (*snapshot)->in_sparse_checkout;
    }
    text = available ? "status.git_checkout_excluded_shown" : "status.git_checkout_excluded_unavailable";
    show = available;
  }
  if (options.show_git_checkout_excluded != show) {
    options.show_git_checkout_excluded = show;
    // What the folder tree and the searches showed depends on the option.
    invalidate_search_results();
  }
  clear_git_checkout_excluded_selection_if_needed();
  status.show_status(native_text(text));
  show_current_status_toast();
}

}  // namespace quillmere::native
