#pragma once
// The window's folder search as a background job: the walk of the wanted
// folder, query and settings runs on a thread of its own (one per window,
// cancelled when the window wants another), and its result is kept as the
// snapshot the displayed entries read. Until a new walk reports, the last
// results of the same folder stay on show, so typing never empties the view.
//
//   each frame:  auto poll = native_poll_folder_search(search, wanted_key, now);
//   displayed:   native_request_folder_search(search, key);
//                if (auto* shown = native_folder_search_shown(search, folder)) ...;
//   a command:   native_drop_folder_search_results(search);

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/app_state/spotlight_search_job.h"
#include "native/folder_options/folder_options_values.h"
#include "platform/background_job.h"

namespace quillmere::native {

// What a walk is for: the folder, the search box text and the search settings.
struct NativeSearchResultsKey {
  std::filesystem::path folder;
  std::string query;
  NativeFolderOptionsSearchOptions settings;
  bool operator==(const NativeSearchResultsKey&) const = default;
};

// The result of one walk.
struct NativeSearchResultsSnapshot {
  NativeSearchResultsKey key;
  Result<std::vector<FileEntry>> entries;
};

// The body of one walk's thread; tests put their own in place of the walk.
using NativeFolderSearchRunner =
    std::function<Result<std::vector<FileEntry>>(const NativeSearchResultsKey&, const std::atomic<bool>&)>;
// native_search_directory_entries for the key, with the window's limits.
Result<std::vector<FileEntry>> native_run_folder_search(const NativeSearchResultsKey& key,
                                                        const std::atomic<bool>& cancel);

// A running walk: dropping or replacing it sets its cancel flag.
class NativeFolderSearchJob {
 public:
  NativeFolderSearchJob(NativeSearchResultsKey key, platform::Receiver<NativeSearchResultsSnapshot> receiver,
                        platform::SharedCancelFlag cancel);
  NativeFolderSearchJob(NativeFolderSearchJob&& other) noexcept = default;
  NativeFolderSearchJob& operator=(NativeFolderSearchJob&& other) noexcept;
  ~NativeFolderSearchJob();

  NativeSearchResultsKey key;
  platform::Receiver<NativeSearchResultsSnapshot> receiver;
  platform::SharedCancelFlag cancel;
};

struct NativeFolderSearch {
  std::optional<NativeFolderSearchJob> job;
  std::optional<NativeSearchResultsSnapshot> snapshot;
  // Dropped by a command: still shown, but the next request walks again.
  bool stale = false;
  NativeFolderSearchRunner runner = native_run_folder_search;
  // Repaint requests from the walk's thread when it has sent (optional).
  std::function<void()> wake;
};

// Starts the walk for `key` unless the snapshot (not stale) or the running
// walk is for it already; a walk for another key is cancelled. True when a
// walk was started.
bool native_request_folder_search(NativeFolderSearch& search, const NativeSearchResultsKey& key);

// What to show for `folder` now: the snapshot's result when it is of the same
// folder (an older query's until the walk of the new one reports), else none.
const Result<std::vector<FileEntry>>* native_folder_search_shown(const NativeFolderSearch& search,
                                                                 const std::filesystem::path& folder);

// After every command: the results are walked again when next asked for.
void native_drop_folder_search_results(NativeFolderSearch& search);

struct NativeFolderSearchPoll {
  bool results_changed = false;  // a walk reported: the displayed entries change
  // The walk for a key reported for the first time: show
  // format_search_result_count of the displayed entries in the status line.
  bool first_outcome = false;
  std::optional<NativeSearchClock::time_point> repaint_at;
};

// The frame's step, never waiting: cancels the walk when the window wants
// none or another one, and takes a finished walk's result.
NativeFolderSearchPoll native_poll_folder_search(NativeFolderSearch& search,
                                                 const std::optional<NativeSearchResultsKey>& wanted,
                                                 NativeSearchClock::time_point now);

}  // namespace quillmere::native
