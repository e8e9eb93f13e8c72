#pragma once
// The window's system-index search: what it is for, the one job that runs it
// on a thread of its own, the hits it brought, and the frame's handling of
// it (taking the result, dropping a search the window no longer wants, and
// running it again after a change, at most once a second).
//
//   each frame:  auto poll = native_poll_spotlight_search(search, wanted_key, now);
//   displayed:   native_spotlight_search_for(search, key, now);  // starts it for a new key
//   a command:   native_request_spotlight_search_restart(search);

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/folder_options/folder_options_values.h"
#include "native/navigation/location_kind.h"
#include "native/navigation/sort_and_group_keys.h"
#include "platform/background_job.h"

namespace quillmere::native {

using NativeSearchClock = std::chrono::steady_clock;

// A running search is asked again no sooner than this after it started.
inline constexpr std::chrono::milliseconds native_spotlight_restart_interval{1000};
// While a search job runs the window looks for its result this often.
inline constexpr std::chrono::milliseconds native_search_poll_interval{50};

// What a search is for: the folder, the trimmed query and the search flags.
struct NativeSpotlightSearchKey {
  std::filesystem::path folder;
  std::string query;
  NativeFolderOptionsSearchOptions settings;
  bool operator==(const NativeSpotlightSearchKey&) const = default;
};

// The search the window wants: a folder location, a query that gives a name
// query, and neither "/Applications" nor "/Applications/Utilities".
std::optional<NativeSpotlightSearchKey> native_spotlight_search_key(NativeLocationKind location,
                                                                    const std::filesystem::path& folder,
                                                                    std::string_view query,
                                                                    const NativeFolderOptionsSearchOptions& settings);

using NativeSpotlightSearchOutcome = Result<std::vector<FileEntry>>;
// The body of one job's thread; tests put their own in place of the index.
using NativeSpotlightSearchRunner =
    std::function<NativeSpotlightSearchOutcome(const NativeSpotlightSearchKey&, const std::atomic<bool>&)>;
// native_spotlight_search_entries for the key.
NativeSpotlightSearchOutcome native_run_spotlight_search(const NativeSpotlightSearchKey& key,
                                                         const std::atomic<bool>& cancel);

// A running query: dropping or replacing it sets its cancel flag.
class NativeSpotlightSearchJob {
 public:
  NativeSpotlightSearchJob(platform::Receiver<NativeSpotlightSearchOutcome> receiver, platform::SharedCancelFlag cancel);
  NativeSpotlightSearchJob(NativeSpotlightSearchJob&& other) noexcept = default;
  NativeSpotlightSearchJob& operator=(NativeSpotlightSearchJob&& other) noexcept;
  ~NativeSpotlightSearchJob();

  platform::Receiver<NativeSpotlightSearchOutcome> receiver;
  platform::SharedCancelFlag cancel;
};

// The last merge of the hits with the walk's results, as the displayed
// entries made it.
struct NativeSpotlightMergedResults {
  std::vector<FileEntry> base;
  std::vector<FileEntry> merged;
  bool descending = false;
  NativeSortKey sort_key = NativeSortKey::Name;
};

struct NativeSpotlightSearch {
  std::optional<NativeSpotlightSearchJob> job;
  NativeSpotlightSearchKey key;
  std::optional<std::vector<FileEntry>> results;  // absent until the first outcome
  std::optional<NativeSpotlightMergedResults> merged;
  NativeSearchClock::time_point started{};
  bool restart_pending = false;
  NativeSpotlightSearchRunner runner = native_run_spotlight_search;

  // Starts a job for the key on a thread of its own, cancelling the one that
  // runs; the old hits stay until the new ones arrive.
  void start_job(NativeSearchClock::time_point now);
};

// The search for `key`: a new one, started at once, when there is none or it
// is for another key (the old one is cancelled).
NativeSpotlightSearch& native_spotlight_search_for(std::optional<NativeSpotlightSearch>& search,
                                                   const NativeSpotlightSearchKey& key,
                                                   NativeSearchClock::time_point now,
                                                   NativeSpotlightSearchRunner runner = native_run_spotlight_search);

// After a command, a finished rename or a cleared Git snapshot: the search,
// when one exists, runs again.
void native_request_spotlight_search_restart(std::optional<NativeSpotlightSearch>& search);

// What one frame did with the search.
struct NativeSpotlightSearchPoll {
  bool dropped = false;          // the window wants another search or none
  bool results_changed = false;  // the hits changed: the displayed entries change
  // The first outcome: recompute the displayed entries and show
  // format_search_result_count of them in the status line.
  bool first_outcome = false;
  std::optional<NativeSearchClock::time_point> repaint_at;
};

// The frame's step, never waiting: drops the search when `wanted` is not its
// key; takes a finished job's hits (an error or a lost job counts as no hits
// when none were held); starts a pending restart once a second has passed
// since the last start.
NativeSpotlightSearchPoll native_poll_spotlight_search(std::optional<NativeSpotlightSearch>& search,
                                                       const std::optional<NativeSpotlightSearchKey>& wanted,
                                                       NativeSearchClock::time_point now);

}  // namespace quillmere::native
