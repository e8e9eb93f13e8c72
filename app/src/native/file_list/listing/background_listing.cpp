/*
 * Lists a folder on a background job and sends the result, ready to show, over a channel to the
 * interface thread. `start` records the awaited folder, marks the previous job dropped and spawns
 * a new one. The job reads the entries, passes them through a preparing function and sends one
 * message, or two when names go first, asking for a repaint after each. Nothing here clears
 * `awaited_listing_path`: until the receiving side resets it, `start` for the same folder only
 * records a reload.
 */
#include "native/file_list/listing/background_listing.h"

#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "paths/path_parts.h"
#include "shell/window_shell.h"

namespace quillmere::native {

bool NativeBackgroundListing::awaits(const std::filesystem::path& folder) const {
  return awaited_listing_path && paths_equal(*awaited_listing_path, folder);
}

NativeDirectoryEntriesLoadResult native_prepared_listing_result(std::filesystem::path folder,
                                                                Result<std::vector<FileEntry>> entries,
                                                                const NativeKindRanks& kind_ranks) {
  // Both arguments are moved from here, so the later steps read `result` instead.
  NativeDirectoryEntriesLoadResult result{std::move(folder), std::move(entries), nullptr, {}, false};
  if (!result.entries) return result;
  result.view_orders = native_entry_view_orders(*result.entries, kind_ranks);
  result.application_folder = native_should_use_fast_application_folder_listing(result.path, *result.entries);
  // As the rescan will read this folder: a large one by its names only.
  result.digest.quick = native_folder_shows_quick_listing_first(result.path, *result.entries);
  // Needs `digest.quick` set first, as the digest is made in that mode.
  result.digest.digest = native_folder_listing_digest(*result.entries, result.digest.quick);
  return result;
}

NativeDirectoryEntriesLoadResult native_prepared_names_result(std::filesystem::path folder,
                                                              Result<std::vector<FileEntry>> entries,
                                                              const NativeKindRanks& kind_ranks) {
  // The last `true` sets `names_only`, on an error too. The digest stays empty until the full
  // listing brings one.
  NativeDirectoryEntriesLoadResult result{std::move(folder), std::move(entries), nullptr, {}, false, true};
  if (!result.entries) return result;
  // So that neither taking them nor a header click meanwhile sorts, nor
  // their pictures test the folder on the interface thread.
  result.view_orders = native_entry_view_orders(*result.entries, kind_ranks);
  result.application_folder = native_should_use_fast_application_folder_listing(result.path, *result.entries);
  return result;
}

void NativeBackgroundListing::start(const std::filesystem::path& folder, const NativeKindRanks& kind_ranks,
                                    bool names_first) {
  if (awaits(folder)) {
    // This call's `kind_ranks` and `names_first` are not kept; only the folder is.
    reload_requested_path = folder;
    return;
  }
  reload_requested_path.reset();
  awaited_listing_path = folder;
  if (running_job_dropped_ != nullptr) running_job_dropped_->store(true);
  // A new flag for each job: clearing the old one instead would let the dropped job go on to its
  // details.
  running_job_dropped_ = platform::make_cancel_flag();
  // The job holds copies of all it uses and never touches this object, whose fields may change
  // meanwhile.
  platform::spawn_background_job(
      [sender = listing_sender, folder, kind_ranks, names_first, dropped = running_job_dropped_] {
        if (names_first) {
          Result<std::vector<FileEntry>> names = native_fast_directory_entries(folder);
          const bool read = names.has_value();
          // Sent even when the read failed, since no second message then follows.
          sender.send(native_prepared_names_result(folder, std::move(names), kind_ranks));
          shell::request_window_repaint_from_any_thread();
          // A million entries' details take seconds: not for a folder left.
          if (!read || dropped->load()) return;
        }
        sender.send(native_prepared_listing_result(folder, native_list_directory_entries(folder), kind_ranks));
        // Shown at once rather than at the next timed repaint.
        shell::request_window_repaint_from_any_thread();
      });
}

}  // namespace quillmere::native
