// Keeping the shown folder true to the disk: the background listing that
// brings a folder's details, the quick refresh, the folder watch and the
// frame steps that take its events and run the periodic rescans.
//
//   start_background_directory_entries_load   one listing job per folder
//   refresh_folder_with_fast_entries_before_details
//   restart/clear_current_folder_watcher
//   take_folder_change_events, run_periodic_rescans   (frame steps)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include "native/app/native_quillmere_app.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/file_list/listing/folder_changes.h"
#include "native/file_list/listing/selection_after_merge.h"
#include "native/localization/localization.h"
#include "native/navigation/navigation_rules.h"
#include "paths/path_parts.h"
#include "platform/background_job.h"
#include "platform/directory_reader.h"
#include "shell/window_shell.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

constexpr auto kRescanInterval = std::chrono::seconds(5);
// A frame's time: while the watch's channel holds more than a frame takes.
constexpr auto kWatchBacklogFrame = std::chrono::milliseconds(16);

}  // namespace

void NativeQuillmereApp::start_background_directory_entries_load(const fs::path& folder, bool names_first) {
  // The new folder's pictures are not queued behind the old folder's.
  if (!listing.awaits(folder)) thumbnails.service.cancel_queued_background_icon_generations();
  listing.start(folder, native_kind_label_ranks(), names_first);
  status.show_refresh_notice(native_text("status.folder_entries_loading"));
}

Result<NativeQuickRefreshOutcome> NativeQuillmereApp::refresh_folder_with_fast_entries_before_details(
    const fs::path& folder, bool start_background, bool force_replace) {
  Result<std::vector<FileEntry>> quick = native_fast_directory_entries(folder);
  if (!quick) return std::unexpected(quick.error());
  if (!native_folder_shows_quick_listing_first(folder, *quick)) return NativeQuickRefreshOutcome::NotHandled;
  const bool is_current = paths_equal(folder, state.current_path);
  const bool changed = native_quick_listing_changed(folder, state.current_path, state.entries.list(), *quick);
  if (changed || force_replace) {
    NativeListedEntries listed{std::move(*quick), nullptr};
    if (is_current) {
      state.replace_current_directory_listing_preserving_selection(folder, std::move(listed));
    } else {
      state.replace_current_directory_listing(folder, std::move(listed));
    }
    start_background_directory_entries_load(folder);
    return NativeQuickRefreshOutcome::Replaced;
  }
  if (start_background) start_background_directory_entries_load(folder);
  return NativeQuickRefreshOutcome::Unchanged;
}

void NativeQuillmereApp::restart_current_folder_watcher() {
  if (location_kind != NativeLocationKind::Folder || current_folder_is_git_checkout_excluded_virtual()) {
    clear_current_folder_watcher();
    return;
  }
  if (folder_watch.watches(state.current_path)) return;
  folder_changes.clear();
  folder_watch.watch(state.current_path);
}

void NativeQuillmereApp::clear_current_folder_watcher() {
  folder_watch.clear();
  folder_changes.clear();
}

Status NativeQuillmereApp::refresh_current_folder() {
  // The folder tree reads its folders again too.
  ++navigation_tree.refresh_generation;
  if (current_folder_is_git_checkout_excluded_virtual()) {
    // Git is asked again for its placeholders on a background job; they
    // replace the entries when it reports. The folder stays unwatched.
    start_git_checkout_excluded_snapshot_job();
    invalidate_search_results();
    clear_current_folder_watcher();
    status.show_status(native_text("status.folder_refreshed"));
    return {};
  }
  clear_git_checkout_excluded_entries_snapshot();
  // A large folder is read again on the listing's job, as entering it is:
  // what the window shows stays until the job sends the names (the
  // selection, focus and scroll offset kept), then their details. A folder
  // that has gone is left below as any other.
  const auto folder = platform::read_path_metadata(state.current_path, true);
  if (state.entries.size() >= native_quick_listing_first_part && folder &&
      folder->type == platform::DirectoryEntryType::Directory) {
    start_background_directory_entries_load(state.current_path, true);
    restart_current_folder_watcher();
    sync_address_bar_to_current_path();
    return {};
  }
  Result<NativeQuickRefreshOutcome> refreshed =
      refresh_folder_with_fast_entries_before_details(state.current_path, true, true);
  if (!refreshed) {
    if (std::optional<IoError> error = handle_current_folder_read_error(refreshed.error())) {
      return std::unexpected(*error);
    }
    return {};
  }
  if (*refreshed == NativeQuickRefreshOutcome::NotHandled) {
    Result<bool> listed = state.refresh_current_entries_preserving_selection();
    if (!listed) {
      if (std::optional<IoError> error = handle_current_folder_read_error(listed.error())) {
        return std::unexpected(*error);
      }
      return {};
    }
  }
  // Shown from the quick listing, the folder keeps the status of its
  // details under way.
  if (*refreshed != NativeQuickRefreshOutcome::Replaced) status.show_status(native_text("status.folder_refreshed"));
  restart_current_folder_watcher();
  sync_address_bar_to_current_path();
  return {};
}

namespace {

// The quick refresh after watch events that lost track, falling back to a
// full listing for a small folder; reports "folder updated" when the quick
// listing handled it or the full listing found a change.
void refresh_after_lost_events(NativeQuillmereApp& app) {
  Result<NativeQuickRefreshOutcome> refreshed =
      app.refresh_folder_with_fast_entries_before_details(app.state.current_path, true, false);
  if (!refreshed) {
    app.report_current_folder_read_error(refreshed.error());
    return;
  }
  bool updated = true;
  if (*refreshed == NativeQuickRefreshOutcome::NotHandled) {
    Result<bool> listed = app.state.refresh_current_entries_preserving_selection();
    if (!listed) {
      app.report_current_folder_read_error(listed.error());
      return;
    }
    updated = *listed;
  }
  if (!updated) return;
  app.clear_git_checkout_excluded_entries_snapshot();
  app.status.show_status(native_text("status.folder_updated"));
}

bool same_entries(const NativeFolderEntries& shown, const std::vector<FileEntry>& listed) {
  return shown.size() == listed.size() && std::equal(shown.begin(), shown.end(), listed.begin(), native_file_entries_equal);
}

// Whether the entries differ only in their access times: something read the
// items, which nobody calls a change of the folder.
bool only_access_times_differ(const NativeFolderEntries& shown, const std::vector<FileEntry>& listed) {
  return shown.size() == listed.size() &&
         std::equal(shown.begin(), shown.end(), listed.begin(), [](const FileEntry& a, FileEntry b) {
           b.accessed = a.accessed;
           return native_file_entries_equal(a, b);
         });
}

}  // namespace

void NativeQuillmereApp::follow_merge_in_selection(const NativeFolderMergeDelta& delta,
                                                   std::uint64_t generation_before) {
  const std::uint64_t revision_before = state.selection_revision();
  const std::size_t size_before = state.selected_paths.size();
  const std::uint64_t lookup_revision_before = selected_lookup.large_selection_revision();
  // A whole selection listed before the merge follows the items it changed
  // alone, and so do the lookup and the sums of its sizes, with no walk of a
  // large folder; otherwise they are worked out again as after a listing.
  const std::optional<std::vector<fs::path>> gone = state.retain_selection_after_merge(delta, generation_before);
  if (!gone) return;
  if (!selected_lookup.follow_removal(state.selected_paths, revision_before, state.selection_revision(), *gone)) {
    return;
  }
  const NativeSelectedEntriesChange change = native_selected_entries_change(
      delta, *gone, [&](const fs::path& path) { return selected_lookup.contains(path); });
  selection_count.follow_merge(change, lookup_revision_before, generation_before, selected_lookup, state.entries,
                               state.selected_paths.size());
  selection_kinds.follow_merge(change, revision_before, size_before, generation_before, state.selected_paths,
                               state.selection_revision(), state.entries);
}

std::optional<std::chrono::milliseconds> NativeQuillmereApp::take_folder_change_events(NativeInstant now) {
  if (location_kind != NativeLocationKind::Folder || !folder_watch.folder_change_receiver) return std::nullopt;
  platform::Receiver<NativeFolderChangeEvent>& receiver = *folder_watch.folder_change_receiver;
  const NativeFolderChangeBatch taken = native_take_folder_change_events(receiver, state.current_path);
  // What a frame does not take waits for the next one, which follows soon.
  std::optional<std::chrono::milliseconds> next_frame;
  if (taken.taken == native_folder_change_events_per_frame && receiver.status() == platform::ReceiveStatus::Value) {
    next_frame = kWatchBacklogFrame;
  }
  if (taken.disconnected) clear_current_folder_watcher();
  folder_changes.add(taken, now);
  if (folder_changes.empty()) return next_frame;
  // A burst still coming in: take it all first (frames without a merge cost
  // little), so that the entries and the view change once for it.
  if (next_frame && !folder_changes.burst_waited_enough(now)) return next_frame;
  if (const auto wait = folder_changes.wait_before_merge(now); wait.count() > 0) {
    return next_frame ? std::min(*next_frame, wait) : wait;
  }
  const NativeFolderChangeBatch batch = folder_changes.take(now);
  folder_watch.last_folder_poll = now;
  // A folder's custom icon can change without changing its entry (an
  // extended attribute): its answer is asked again.
  thumbnails.forget_folder_answers();
  if (batch.needs_rescan) {
    refresh_after_lost_events(*this);
    return next_frame;
  }
  // Only the changed items are read again, so that a large folder that keeps
  // changing does not cost a whole listing.
  // The view orders of the entries follow the merge, so that the view is not
  // sorted again for a few changed items.
  const std::shared_ptr<const NativeEntryViewOrders> view_orders = state.entries.view_orders();
  NativeFolderMergeMoves moves;
  NativeFolderMergeDelta delta;
  const std::uint64_t generation_before = state.entries.generation();
  const bool in_listing_order = state.entries.in_listing_order();
  const bool merged = state.entries.change([&](std::vector<FileEntry>& entries) {
    return native_merge_folder_changes(entries, batch.changed_children, native_read_changed_entry,
                                       native_listing_order_less, view_orders != nullptr ? &moves : nullptr, &delta,
                                       in_listing_order);
  });
  if (!merged) return next_frame;
  if (view_orders != nullptr) {
    state.entries.keep_view_orders(native_view_orders_after_merge(*view_orders, moves, state.entries.list()));
  }
  follow_merge_in_selection(delta, generation_before);
  // A listing under way read the folder before these changes.
  if (listing.awaits(state.current_path)) start_background_directory_entries_load(state.current_path);
  clear_git_checkout_excluded_entries_snapshot();
  status.error_message.reset();
  status.show_refresh_notice(native_text("status.folder_updated"));
  return next_frame;
}

void NativeQuillmereApp::run_periodic_rescans(NativeInstant now) {
  // The folder is read in full on a background job; its result comes back
  // through accept_folder_rescan_result. While the background listing or an
  // earlier rescan still runs there is nothing to start.
  // A folder that exists only in Git is not on disk to be read.
  if (location_kind == NativeLocationKind::Folder && now - folder_watch.last_folder_poll >= kRescanInterval &&
      !folder_rescan.running() && !listing.awaits(state.current_path) &&
      !current_folder_is_git_checkout_excluded_virtual()) {
    folder_watch.last_folder_poll = now;
    std::optional<NativeShownListingDigest> shown = folder_rescan.shown;
    if (shown && shown->generation != state.entries.generation()) shown.reset();
    folder_rescan.start(state.current_path, shown, native_kind_label_ranks());
    folder_rescan.started = now;
  }
  auto rescan_roots = [&](NativeLocationKind kind, NativeInstant& last, std::vector<fs::path>& roots,
                          void (NativeVolumeRootsState::*refresh)(), const char* status_key) {
    if (location_kind != kind || now - last < kRescanInterval) return;
    last = now;
    if (kind == NativeLocationKind::Network) volumes.gio_network.refresh(now);
    const std::vector<fs::path> before = roots;
    (volumes.*refresh)();
    if (before != roots) status.status_message = native_text(status_key);
  };
  rescan_roots(NativeLocationKind::ThisPc, volumes.last_this_pc_refresh, volumes.this_pc_volume_roots,
               &NativeVolumeRootsState::refresh_this_pc_volume_roots, "status.this_pc_updated");
  rescan_roots(NativeLocationKind::Network, volumes.last_network_refresh, volumes.network_volume_roots,
               &NativeVolumeRootsState::refresh_network_volume_roots, "status.network_updated");
}

bool NativeQuillmereApp::take_gio_network_roots(NativeInstant now) {
  // The page's list follows; the status line is left alone, since most
  // answers come right after a connect or disconnect whose own status
  // ("Connected to …", "… disconnected.") should stay readable.
  if (volumes.gio_network.poll(now)) {
    volumes.refresh_network_volume_roots();
    // A share shown before its name was known takes it now.
    for (NativeQuillmereTab& tab : tab_bar.tabs) tab.title = native_tab_title(tab.location_kind, tab.path);
    if (!address_bar.address_editing) {
      address_bar.address_text = native_address_bar_location_text(location_kind, state.current_path);
    }
    ++navigation_tree.refresh_generation;
  }
  return volumes.gio_network.running();
}

void NativeQuillmereApp::accept_folder_rescan_result() {
  const NativeInstant started = folder_rescan.started;
  NativeFolderRescanPoll poll = folder_rescan.poll();
  if (poll.worker_stopped) {
    // Reported once: the job is gone, and the next rescan starts afresh.
    status.error_message = "worker stopped";
    return;
  }
  if (!poll.result) return;
  // The folder was read again: so are its folders' custom icons, which an
  // unchanged listing does not show.
  thumbnails.forget_folder_answers();
  // Taken or dropped, the listing and its scratch are freed by the frame after next.
  if (poll.result->entries) large_list_memory.listing_taken(poll.result->entries->size());
  // Dropped when the window moved on, when the folder's details are being
  // listed anyway, or when watch events changed the entries after the job
  // read the folder (its listing would undo them).
  if (location_kind != NativeLocationKind::Folder || !paths_equal(poll.result->path, state.current_path) ||
      listing.awaits(state.current_path) || folder_watch.last_folder_poll > started) {
    return;
  }
  if (!poll.result->entries) {
    report_current_folder_read_error(poll.result->entries.error());
    return;
  }
  // The same digest as what was shown when the job started (and if the
  // entries changed since, the next rescan compares them).
  if (poll.result->unchanged) return;
  const NativeShownListingDigest read{.generation = 0, .quick = poll.result->quick, .digest = poll.result->digest};
  auto remember_shown = [&] {
    folder_rescan.shown = read;
    folder_rescan.shown->generation = state.entries.generation();
  };
  // A large listing that is not taken is freed off the interface thread.
  auto let_go_of_result = [&] {
    auto unused = std::make_shared<std::vector<FileEntry>>(std::move(*poll.result->entries));
    platform::spawn_background_job([unused = std::move(unused)] {});
  };
  if (poll.result->quick) {
    // Names and kinds only: a change shows the quick listing, and the
    // details follow from the background listing.
    if (!native_quick_listing_changed(poll.result->path, state.current_path, state.entries.list(),
                                      *poll.result->entries)) {
      remember_shown();
      let_go_of_result();
      return;
    }
    state.replace_current_directory_listing_preserving_selection(
        state.current_path, NativeListedEntries{std::move(*poll.result->entries), poll.result->view_orders});
    remember_shown();
    start_background_directory_entries_load(state.current_path);
  } else {
    if (same_entries(state.entries, *poll.result->entries)) {
      remember_shown();
      let_go_of_result();
      return;
    }
    // The Date accessed column follows a reading, without a word.
    const bool only_read = only_access_times_differ(state.entries, *poll.result->entries);
    state.replace_current_directory_listing_preserving_selection(
        state.current_path, NativeListedEntries{std::move(*poll.result->entries), poll.result->view_orders});
    remember_shown();
    if (only_read) return;
  }
  clear_git_checkout_excluded_entries_snapshot();
  status.error_message.reset();
  status.show_refresh_notice(native_text("status.folder_updated"));
}

}  // namespace quillmere::native
