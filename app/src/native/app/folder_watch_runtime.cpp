// Keeping the shown folder true to the disk: the background listing that
// brings a folder's details, the quick refresh, the folder watch and the
// frame steps that take its events and run the periodic rescans.
//
//   start_background_directory_entries_load   one listing thread per folder
//   refresh_folder_with_fast_entries_before_details
//   native_watch_folder_changes, restart/clear_current_folder_watcher
//   take_folder_change_events, run_periodic_rescans   (frame steps)

#include <algorithm>
#include <atomic>
#include <chrono>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/localization/localization.h"
#include "native/navigation/navigation_rules.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"
#include "shell/window_shell.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

constexpr auto kRescanInterval = std::chrono::seconds(5);
// A burst of changes asks for at most one repaint per frame's time.
constexpr auto kWatchRepaintSpacing = std::chrono::milliseconds(16);

}  // namespace

void NativeQuillmereApp::start_background_directory_entries_load(const fs::path& folder) {
  if (awaited_listing_path && paths_equal(*awaited_listing_path, folder)) {
    reload_requested_path = folder;
    status_message = native_text("status.folder_entries_loading");
    return;
  }
  reload_requested_path.reset();
  awaited_listing_path = folder;
  platform::spawn_background_job([sender = listing_sender, folder] {
    sender.send(NativeDirectoryEntriesLoadResult{folder, native_list_directory_entries(folder)});
    // Shown at once rather than at the next timed repaint.
    shell::request_window_repaint_from_any_thread();
  });
  status_message = native_text("status.folder_entries_loading");
}

Result<NativeQuickRefreshOutcome> NativeQuillmereApp::refresh_folder_with_fast_entries_before_details(
    const fs::path& folder, bool start_background, bool force_replace) {
  Result<std::vector<FileEntry>> quick = native_fast_directory_entries(folder);
  if (!quick) return std::unexpected(quick.error());
  if (!native_folder_shows_quick_listing_first(folder, *quick)) return NativeQuickRefreshOutcome::NotHandled;
  const bool is_current = paths_equal(folder, state.current_path);
  const bool changed = native_quick_listing_changed(folder, state.current_path, state.entries.list(), *quick);
  if (changed || force_replace) {
    if (is_current) {
      state.replace_current_directory_entries_preserving_selection(folder, std::move(*quick));
    } else {
      state.replace_current_directory_entries(folder, std::move(*quick));
    }
    start_background_directory_entries_load(folder);
    return NativeQuickRefreshOutcome::Replaced;
  }
  if (start_background) start_background_directory_entries_load(folder);
  return NativeQuickRefreshOutcome::Unchanged;
}

Result<NativeFolderWatchHandle> native_watch_folder_changes(const fs::path& folder) {
  auto [sender, receiver] = platform::make_channel<NativeFolderChangeEvent>();
  auto last_repaint = std::make_shared<std::atomic<std::int64_t>>(0);
  auto handler = [sender = std::move(sender), last_repaint](platform::FolderWatchEvent event) {
    const bool rescan = event.kind != platform::FolderWatchEventKind::Changed;
    sender.send(NativeFolderChangeEvent{std::move(event.path), rescan});
    const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::int64_t spacing = std::chrono::steady_clock::duration(kWatchRepaintSpacing).count();
    std::int64_t previous = last_repaint->load();
    if (now - previous >= spacing && last_repaint->compare_exchange_strong(previous, now)) {
      shell::request_window_repaint_from_any_thread();
    }
  };
  auto watch = platform::FolderWatch::start(folder, std::move(handler));
  if (!watch) return std::unexpected(native_notify_error_to_io(watch.error()));
  return NativeFolderWatchHandle{std::move(*watch), std::move(receiver)};
}

void NativeQuillmereApp::restart_current_folder_watcher() {
  if (location_kind != NativeLocationKind::Folder) {
    clear_current_folder_watcher();
    return;
  }
  if (watched_folder && folder_watcher && paths_equal(*watched_folder, state.current_path)) return;
  clear_current_folder_watcher();
  Result<NativeFolderWatchHandle> handle = native_watch_folder_changes(state.current_path);
  if (!handle) return;  // unwatched: the periodic rescan still finds changes
  folder_watcher = std::move(handle->watch);
  folder_change_receiver.emplace(std::move(handle->receiver));
  watched_folder = state.current_path;
}

void NativeQuillmereApp::clear_current_folder_watcher() {
  folder_change_receiver.reset();
  folder_watcher.reset();
  watched_folder.reset();
}

Status NativeQuillmereApp::refresh_current_folder() {
  Result<NativeQuickRefreshOutcome> refreshed =
      refresh_folder_with_fast_entries_before_details(state.current_path, true, true);
  if (!refreshed) return std::unexpected(refreshed.error());
  if (*refreshed == NativeQuickRefreshOutcome::NotHandled) {
    Result<bool> listed = state.refresh_current_entries_preserving_selection();
    if (!listed) return std::unexpected(listed.error());
  }
  status_message = native_text("status.folder_refreshed");
  error_message.reset();
  restart_current_folder_watcher();
  return {};
}

namespace {

// The quick refresh of the frame steps, falling back to a full listing for a
// small folder; reports "folder updated" only when something changed (or, for
// a watch event, when the quick listing handled it).
void refresh_after_change(NativeQuillmereApp& app, bool from_watch) {
  Result<NativeQuickRefreshOutcome> refreshed =
      app.refresh_folder_with_fast_entries_before_details(app.state.current_path, from_watch, false);
  if (!refreshed) {
    app.error_message = refreshed.error().display_text();
    return;
  }
  bool updated = *refreshed == NativeQuickRefreshOutcome::Replaced ||
                 (from_watch && *refreshed == NativeQuickRefreshOutcome::Unchanged);
  if (*refreshed == NativeQuickRefreshOutcome::NotHandled) {
    Result<bool> listed = app.state.refresh_current_entries_preserving_selection();
    if (!listed) {
      app.error_message = listed.error().display_text();
      return;
    }
    updated = *listed;
  }
  if (!updated) return;
  app.status_message = native_text("status.folder_updated");
  app.error_message.reset();
}

}  // namespace

void NativeQuillmereApp::take_folder_change_events(NativeInstant now) {
  if (location_kind != NativeLocationKind::Folder || !folder_change_receiver) return;
  NativeFolderChangeBatch batch = native_take_folder_change_events(*folder_change_receiver, state.current_path);
  if (batch.disconnected) clear_current_folder_watcher();
  if (!batch.affects_folder) return;
  last_folder_poll = now;
  if (batch.needs_rescan) {
    refresh_after_change(*this, true);
    return;
  }
  // Only the changed items are read again, so that a large folder that keeps
  // changing does not cost a whole listing every frame.
  const bool merged = state.entries.change([&](std::vector<FileEntry>& entries) {
    return native_merge_folder_changes(entries, batch.changed_children, native_read_changed_entry,
                                       native_listing_order_less);
  });
  if (!merged) return;
  state.retain_selection_to_current_entries();
  // A listing under way read the folder before these changes.
  if (awaited_listing_path && paths_equal(*awaited_listing_path, state.current_path)) {
    start_background_directory_entries_load(state.current_path);
  }
  status_message = native_text("status.folder_updated");
  error_message.reset();
}

void NativeQuillmereApp::run_periodic_rescans(NativeInstant now) {
  if (location_kind == NativeLocationKind::Folder && now - last_folder_poll >= kRescanInterval) {
    last_folder_poll = now;
    refresh_after_change(*this, false);
  }
  auto rescan_roots = [&](NativeLocationKind kind, NativeInstant& last, std::vector<fs::path>& roots,
                          void (NativeQuillmereApp::*refresh)(), const char* status_key) {
    if (location_kind != kind || now - last < kRescanInterval) return;
    last = now;
    const std::vector<fs::path> before = roots;
    (this->*refresh)();
    if (before != roots) status_message = native_text(status_key);
  };
  rescan_roots(NativeLocationKind::ThisPc, last_this_pc_refresh, this_pc_volume_roots,
               &NativeQuillmereApp::refresh_this_pc_volume_roots, "status.this_pc_updated");
  rescan_roots(NativeLocationKind::Network, last_network_refresh, network_volume_roots,
               &NativeQuillmereApp::refresh_network_volume_roots, "status.network_updated");
}

}  // namespace quillmere::native
