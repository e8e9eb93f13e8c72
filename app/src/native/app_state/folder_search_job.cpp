/*
 * Runs a folder search on a background thread and hands its result to the frame loop through a
 * channel. A request starts the walk and stores the job; a later poll either drops the job, finds
 * it still running, or moves its result into the snapshot that the display reads. The thread works
 * on its own copies of the key, runner and wake function, so it shares only the cancel flag and
 * the channel with the window.
 */
#include "native/app_state/folder_search_job.h"

#include "native/folder_options/folder_search.h"
#include "paths/path_parts.h"

namespace quillmere::native {

Result<std::vector<FileEntry>> native_run_folder_search(const NativeSearchResultsKey& key,
                                                        const std::atomic<bool>& cancel) {
  return native_search_directory_entries(key.folder, key.query, key.settings, &cancel);
}

NativeFolderSearchJob::NativeFolderSearchJob(NativeSearchResultsKey key_,
                                             platform::Receiver<NativeSearchResultsSnapshot> receiver_,
                                             platform::SharedCancelFlag cancel_)
    : key(std::move(key_)), receiver(std::move(receiver_)), cancel(std::move(cancel_)) {}

NativeFolderSearchJob& NativeFolderSearchJob::operator=(NativeFolderSearchJob&& other) noexcept {
  if (this != &other) {
    // The old walk has to be told to stop before its flag is overwritten, since this job holds the
    // flag its thread watches.
    if (cancel) cancel->store(true, std::memory_order_relaxed);
    key = std::move(other.key);
    receiver = std::move(other.receiver);
    cancel = std::move(other.cancel);
  }
  return *this;
}

NativeFolderSearchJob::~NativeFolderSearchJob() {
  if (cancel) cancel->store(true, std::memory_order_relaxed);
}

bool native_request_folder_search(NativeFolderSearch& search, const NativeSearchResultsKey& key) {
  if (search.job && search.job->key == key) return false;
  if (!search.job && search.snapshot && search.snapshot->key == key && !search.stale) return false;
  auto [sender, receiver] = platform::make_channel<NativeSearchResultsSnapshot>();
  platform::SharedCancelFlag cancel = platform::make_cancel_flag();
  platform::spawn_background_job([sender = std::move(sender), cancel, key, run = search.runner, wake = search.wake]() {
    Result<std::vector<FileEntry>> entries = run(key, *cancel);
    // A cancelled walk may have returned a partial list, so nothing is sent and no repaint is
    // asked for.
    if (cancel->load(std::memory_order_relaxed)) return;
    sender.send(NativeSearchResultsSnapshot{key, std::move(entries)});
    if (wake) wake();
  });
  // Emplacing destroys a job already held, and its destructor cancels that walk.
  search.job.emplace(key, std::move(receiver), std::move(cancel));
  // Cleared at the start of the walk, not at its result: a command that drops the results
  // meanwhile sets it again, and the request after this walk's report then walks once more.
  search.stale = false;
  return true;
}

const Result<std::vector<FileEntry>>* native_folder_search_shown(const NativeFolderSearch& search,
                                                                 const std::filesystem::path& folder) {
  if (!search.snapshot || !paths_equal(search.snapshot->key.folder, folder)) return nullptr;
  // Points into the snapshot, whose contents a poll replaces when a walk reports, so fetch it
  // again after each poll.
  return &search.snapshot->entries;
}

void native_drop_folder_search_results(NativeFolderSearch& search) {
  if (search.snapshot) search.stale = true;
}

NativeFolderSearchPoll native_poll_folder_search(NativeFolderSearch& search,
                                                 const std::optional<NativeSearchResultsKey>& wanted,
                                                 NativeSearchClock::time_point now) {
  NativeFolderSearchPoll poll;
  if (!search.job) return poll;
  if (!wanted || *wanted != search.job->key) {
    search.job.reset();
    return poll;
  }
  std::optional<NativeSearchResultsSnapshot> result = search.job->receiver.try_receive();
  if (!result) {
    if (search.job->receiver.status() == platform::ReceiveStatus::Disconnected) {
      // Ended without a result: the next request walks again.
      search.job.reset();
      return poll;
    }
    poll.repaint_at = now + native_search_poll_interval;
    return poll;
  }
  // Must be compared before the snapshot is overwritten. A repeated walk for the same key changes
  // the results but is not a first outcome.
  poll.first_outcome = !search.snapshot || search.snapshot->key != result->key;
  search.snapshot = std::move(*result);
  search.job.reset();
  poll.results_changed = true;
  return poll;
}

}  // namespace quillmere::native
