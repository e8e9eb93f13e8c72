/*
 * Runs a folder's file-name search through Spotlight on a background job and hands its outcome to
 * a polling caller. A key made of folder, trimmed query and settings identifies a search; a
 * different key throws the old search away and starts a new one. The job sends its one outcome
 * through a channel, and each poll checks that channel without waiting and says when to poll
 * again. Restart requests only set a flag, which a later poll acts on once no job is running and
 * the restart interval has passed. Destroying or replacing a job sets its cancel flag but does not
 * wait for it.
 */
#include "native/app_state/spotlight_search_job.h"

#include "native/file_list/listing/directory_listing.h"
#include "native/folder_options/spotlight_query.h"
#include "native/folder_options/spotlight_search.h"
#include "text/unicode_text.h"

namespace quillmere::native {

std::optional<NativeSpotlightSearchKey> native_spotlight_search_key(NativeLocationKind location,
                                                                    const std::filesystem::path& folder,
                                                                    std::string_view query,
                                                                    const NativeFolderOptionsSearchOptions& settings) {
  if (location != NativeLocationKind::Folder) return std::nullopt;
  // The key holds the trimmed text, so adding a space after the query gives an equal key and does
  // not start a new search.
  const std::string_view trimmed = trim_unicode_whitespace(query);
  if (trimmed.empty() || !native_spotlight_file_name_query(trimmed)) return std::nullopt;
  if (native_system_application_directory(folder)) return std::nullopt;
  return NativeSpotlightSearchKey{folder, std::string(trimmed), settings};
}

NativeSpotlightSearchOutcome native_run_spotlight_search(const NativeSpotlightSearchKey& key,
                                                         const std::atomic<bool>& cancel) {
  return native_spotlight_search_entries(key.folder, key.query, key.settings, cancel);
}

NativeSpotlightSearchJob::NativeSpotlightSearchJob(platform::Receiver<NativeSpotlightSearchOutcome> receiver_,
                                                   platform::SharedCancelFlag cancel_)
    : receiver(std::move(receiver_)), cancel(std::move(cancel_)) {}

NativeSpotlightSearchJob& NativeSpotlightSearchJob::operator=(NativeSpotlightSearchJob&& other) noexcept {
  // Without this test, a self-assignment would cancel the job's own search.
  if (this != &other) {
    // Relaxed order is enough: the flag only asks the job to stop, and the outcome travels through
    // the channel.
    if (cancel) cancel->store(true, std::memory_order_relaxed);
    receiver = std::move(other.receiver);
    cancel = std::move(other.cancel);
  }
  return *this;
}

NativeSpotlightSearchJob::~NativeSpotlightSearchJob() {
  if (cancel) cancel->store(true, std::memory_order_relaxed);
}

void NativeSpotlightSearch::start_job(NativeSearchClock::time_point now) {
  auto [sender, receiver] = platform::make_channel<NativeSpotlightSearchOutcome>();
  platform::SharedCancelFlag cancel = platform::make_cancel_flag();
  // The job gets its own copies of the key and the runner, because the search may be reset while
  // it still runs. The flag is copied here too, before it is moved into the job below.
  platform::spawn_background_job(
      [sender = std::move(sender), cancel, key = key, run = runner]() { sender.send(run(key, *cancel)); });
  // Replacing the job cancels the old one; its late result goes nowhere.
  job.emplace(std::move(receiver), std::move(cancel));
  restart_pending = false;
  started = now;
}

NativeSpotlightSearch& native_spotlight_search_for(std::optional<NativeSpotlightSearch>& search,
                                                   const NativeSpotlightSearchKey& key,
                                                   NativeSearchClock::time_point now,
                                                   NativeSpotlightSearchRunner runner) {
  // With an equal key the running search is kept and the runner passed in is ignored.
  if (!search || search->key != key) {
    search.reset();
    search.emplace();
    search->key = key;
    search->runner = std::move(runner);
    search->start_job(now);
  }
  return *search;
}

void native_request_spotlight_search_restart(std::optional<NativeSpotlightSearch>& search) {
  if (search) search->restart_pending = true;
}

NativeSpotlightSearchPoll native_poll_spotlight_search(std::optional<NativeSpotlightSearch>& search,
                                                       const std::optional<NativeSpotlightSearchKey>& wanted,
                                                       NativeSearchClock::time_point now) {
  NativeSpotlightSearchPoll poll;
  if (!search) return poll;
  if (!wanted || *wanted != search->key) {
    search.reset();
    poll.dropped = true;
    return poll;
  }
  if (search->job) {
    std::optional<NativeSpotlightSearchOutcome> outcome = search->job->receiver.try_receive();
    // The sender is gone and nothing arrived. This counts as finished; otherwise the poll would
    // ask for repaints without end.
    const bool lost = !outcome && search->job->receiver.status() == platform::ReceiveStatus::Disconnected;
    if (outcome || lost) {
      poll.first_outcome = !search->results.has_value();
      // The outer optional says that an outcome arrived, the inner one that the search gave
      // results. When a restarted search gives none, neither branch runs and the earlier results
      // stay.
      if (outcome && *outcome) {
        search->results = std::move(**outcome);
        search->merged.reset();
        poll.results_changed = true;
      } else if (!search->results) {
        // Spotlight unavailable: the walk's results show alone.
        search->results.emplace();
        poll.results_changed = true;
      }
      // Clearing the job here lets a waiting restart begin in this same poll.
      search->job.reset();
    } else {
      poll.repaint_at = now + native_search_poll_interval;
    }
  }
  if (!search->job && search->restart_pending) {
    // Measured from the start of the last job, not its end: a job that ran longer than the
    // interval is followed at once, a shorter one only when the rest of the interval has passed.
    if (now - search->started >= native_spotlight_restart_interval) {
      search->start_job(now);
      poll.repaint_at = now + native_search_poll_interval;
    } else {
      poll.repaint_at = search->started + native_spotlight_restart_interval;
    }
  }
  return poll;
}

}  // namespace quillmere::native
