#pragma once
// The window's search of a folder: the walk and the index search for the
// applied query, and the list the view shows meanwhile: the walk's results
// followed by the index's hits that the walk did not find. The list is made
// again only when either search reports, so the view's cache of its order
// holds while nothing changes.
//
//   each frame:  native_request_window_search(search, walk_key, index_key, now);
//                auto poll = native_poll_window_search(search, walk_key, index_key, now);
//   displayed:   native_window_search_shown(search, folder)
//   a command:   native_invalidate_window_search(search);

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/app_state/folder_search_job.h"
#include "native/app_state/spotlight_search_job.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/folder_options/folder_options_values.h"
#include "native/navigation/location_kind.h"

namespace quillmere::native {

// The walk the window wants: a folder location and a query that is not
// blank once trimmed (the key holds it trimmed).
std::optional<NativeSearchResultsKey> native_folder_search_key(NativeLocationKind location,
                                                               const std::filesystem::path& folder,
                                                               std::string_view query,
                                                               const NativeFolderOptionsSearchOptions& settings);

// The walk's results, then every hit whose path is not among them, in the
// index's order.
std::vector<FileEntry> native_merge_spotlight_hits(const std::vector<FileEntry>& walked,
                                                   const std::vector<FileEntry>& hits);

struct NativeWindowSearch {
  NativeFolderSearch walk;
  std::optional<NativeSpotlightSearch> spotlight_search;
  NativeSpotlightSearchRunner spotlight_runner = native_run_spotlight_search;
  // The generation of the folder's entries when the walk was asked: a change
  // of the listing walks again.
  std::uint64_t walked_beside_generation = 0;
  // What the view shows while the folder is searched, and of which folder.
  NativeFolderEntries shown;
  std::filesystem::path shown_folder;
};

// Starts what the window wants and is not running or held yet: the walk for
// `walk_key`, and the index search for `index_key` (a new key starts at
// once; a restart waits for the poll). `folder_generation` is that of the
// folder's entries: when it moved on since the walk was asked, the walk
// runs again.
void native_request_window_search(NativeWindowSearch& search, const std::optional<NativeSearchResultsKey>& walk_key,
                                  const std::optional<NativeSpotlightSearchKey>& index_key,
                                  std::uint64_t folder_generation, NativeSearchClock::time_point now);

struct NativeWindowSearchPoll {
  bool shown_changed = false;  // the shown list was made again
  // A walk or an index search brought its first outcome for its key: the
  // status line shows the count of the displayed entries.
  bool first_outcome = false;
  std::optional<NativeSearchClock::time_point> repaint_at;
};

// The frame's step, never waiting: takes what the two jobs sent, drops what
// the window no longer wants, and makes the shown list of `folder` again
// when anything it is made of changed.
NativeWindowSearchPoll native_poll_window_search(NativeWindowSearch& search,
                                                 const std::optional<NativeSearchResultsKey>& walk_key,
                                                 const std::optional<NativeSpotlightSearchKey>& index_key,
                                                 const std::filesystem::path& folder,
                                                 NativeSearchClock::time_point now);

// Makes the shown list of `folder` again from the walk's snapshot and the
// index's hits; the list keeps its generation when nothing in it changed.
// True when it changed.
bool native_refresh_window_search_shown(NativeWindowSearch& search, const std::filesystem::path& folder);

// What the view shows for `folder` while it is searched: the last walk's
// error, or the shown list (empty until a walk of this folder reports).
Result<const NativeFolderEntries*> native_window_search_shown(const NativeWindowSearch& search,
                                                              const std::filesystem::path& folder);

// Whether a walk or an index search is running.
bool native_window_search_running(const NativeWindowSearch& search);

// After a command, a finished rename or the end of a file operation: the
// walk runs again when next asked for, and the index search is run again.
void native_invalidate_window_search(NativeWindowSearch& search);

}  // namespace quillmere::native
