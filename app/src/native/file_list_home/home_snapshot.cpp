/*
 * Builds both sections of Home in one pass over the disk and afterwards answers from that stored
 * result. Each section keeps either its entries or an error text, and the readers turn these back
 * into a Result with the query applied. A changed query therefore filters entries in memory and
 * needs no new walk. The background job runs the same builder and returns its inputs beside the
 * snapshot, so the receiver can tell whether they still match.
 */
#include "native/file_list_home/home_snapshot.h"

#include "native/file_list/bounded_walk.h"
#include "native/file_list_home/home_page_model.h"
#include "native/formatting_files/search_result_count.h"
#include "text/unicode_text.h"

namespace quillmere::native {

// The sections are built independently, so a failure in one leaves the other usable.
NativeHomeEntriesSnapshot native_build_home_entries_snapshot(const NativeHomeSnapshotInputs& inputs,
                                                             const std::atomic<bool>* cancel) {
  NativeHomeEntriesSnapshot snapshot;
  if (inputs.privacy.frequent_folders) {
    auto pinned = native_home_pinned_entries_with_user_paths(inputs.home_folder, inputs.quick_access_pins,
                                                             native_home_pinned_limit);
    if (pinned) {
      snapshot.pinned_entries = std::move(*pinned);
    } else {
      snapshot.pinned_error = pinned.error().display_text();
    }
  } else {
    // The home folder is not read for this list, so an unreadable home cannot set pinned_error
    // here.
    snapshot.pinned_entries = native_user_pinned_entries(inputs.quick_access_pins, native_home_pinned_limit);
  }
  if (inputs.privacy.recent_files) {
    // The cancel flag reaches only this walk. A cancelled walk comes back as an error and would be
    // stored as recent_error, which is why the job checks the flag again before sending.
    auto recent = native_home_recent_entries_bounded(inputs.home_folder, native_home_recent_file_limit,
                                                     native_walk_folder_budget, cancel, inputs.recent_excluded_folders);
    if (recent) {
      snapshot.recent_entries = std::move(*recent);
    } else {
      snapshot.recent_error = recent.error().display_text();
    }
  }
  return snapshot;
}

namespace {

Result<std::vector<FileEntry>> section_of(const std::vector<FileEntry>& entries,
                                          const std::optional<std::string>& error, std::string_view query) {
  // The error comes before the filter, so a failed section reports its failure whatever the query
  // is. Only the text was stored, hence the general kind.
  if (error) return fail(ErrorKind::Other, *error);
  // Filtering works on a copy, so the snapshot stays whole and a shorter query can bring entries
  // back.
  std::vector<FileEntry> kept = entries;
  retain_entries_matching_query(kept, query);
  return kept;
}

}  // namespace

Result<std::vector<FileEntry>> native_home_pinned_entries_of(const NativeHomeEntriesSnapshot& snapshot,
                                                             std::string_view query) {
  return section_of(snapshot.pinned_entries, snapshot.pinned_error, query);
}

Result<std::vector<FileEntry>> native_home_recent_entries_of(const NativeHomeEntriesSnapshot& snapshot,
                                                             std::string_view query) {
  return section_of(snapshot.recent_entries, snapshot.recent_error, query);
}

// An error in either section is returned in place of the entries of both; the pinned error wins
// when both failed.
Result<std::vector<FileEntry>> native_home_displayed_entries_of(const NativeHomeEntriesSnapshot& snapshot,
                                                                std::string_view query) {
  auto pinned = native_home_pinned_entries_of(snapshot, query);
  if (!pinned) return pinned;
  auto recent = native_home_recent_entries_of(snapshot, query);
  if (!recent) return recent;
  // The entries are moved out of the filtered copy, not out of the snapshot.
  pinned->insert(pinned->end(), std::make_move_iterator(recent->begin()), std::make_move_iterator(recent->end()));
  return pinned;
}

Result<std::string> native_home_empty_selection_summary(const NativeHomeEntriesSnapshot& snapshot,
                                                        std::string_view query) {
  // A query of only whitespace counts as none, matching the filter, which then keeps everything.
  // With a real query, 2 matching folders and 3 matching files are reported as 5 results.
  if (!trim_unicode_whitespace(query).empty()) {
    auto shown = native_home_displayed_entries_of(snapshot, query);
    if (!shown) return std::unexpected(shown.error());
    return format_search_result_count(shown->size());
  }
  auto pinned = native_home_pinned_entries_of(snapshot, query);
  if (!pinned) return std::unexpected(pinned.error());
  auto recent = native_home_recent_entries_of(snapshot, query);
  if (!recent) return std::unexpected(recent.error());
  return native_home_summary_text(pinned->size(), recent->size());
}

void native_start_home_snapshot_job(NativeHomeSnapshotInputs inputs,
                                    platform::Sender<NativeHomeSnapshotJobResult> sender, platform::SharedCancelFlag cancel,
                                    std::function<void()> wake) {
  // The lambda is mutable so that the inputs can be moved out of its capture once the build has
  // finished reading them.
  platform::spawn_background_job([inputs = std::move(inputs), sender = std::move(sender), cancel = std::move(cancel),
                                  wake = std::move(wake)]() mutable {
    NativeHomeEntriesSnapshot snapshot = native_build_home_entries_snapshot(inputs, cancel.get());
    // A cancelled build still returns a snapshot, possibly with the interruption as its error
    // text, so it must be dropped here.
    if (cancel && cancel->load()) return;
    sender.send(NativeHomeSnapshotJobResult{std::move(inputs), std::move(snapshot)});
    // Called after the send, so that the repaint it asks for can find the result waiting.
    if (wake) wake();
  });
}

}  // namespace quillmere::native
