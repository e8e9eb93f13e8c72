/*
 * Joins the folder walk and the index search into the one list the view shows. Each frame a
 * request starts what is missing, then the poll takes outcomes and remakes the list when one
 * reported or the folder changed. The walk leads: index hits join only when both searches have the
 * same key, and without a successful walk the list is empty. The list and its folder are set
 * together, so readers compare the folder before they use the list.
 */
#include "native/app_state/window_search.h"

#include <algorithm>
#include <unordered_set>

#include "paths/path_parts.h"
#include "text/unicode_text.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// The two key types have no common comparison. Folders go through paths_equal, but the query text
// must match exactly, so both keys have to hold it trimmed alike.
bool same_search(const NativeSearchResultsKey& walk, const NativeSpotlightSearchKey& index) {
  return paths_equal(walk.folder, index.folder) && walk.query == index.query && walk.settings == index.settings;
}

// Order and length count: the same entries in another order are a change.
bool same_entries(const std::vector<FileEntry>& a, const std::vector<FileEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), native_file_entries_equal);
}

// Two absent times stay absent. The empty cases come first because an empty optional orders before
// every value, so a plain minimum would lose the one repaint that was asked for.
std::optional<NativeSearchClock::time_point> earlier(std::optional<NativeSearchClock::time_point> a,
                                                     std::optional<NativeSearchClock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

std::optional<NativeSearchResultsKey> native_folder_search_key(NativeLocationKind location, const fs::path& folder,
                                                               std::string_view query,
                                                               const NativeFolderOptionsSearchOptions& settings) {
  if (location != NativeLocationKind::Folder) return std::nullopt;
  const std::string_view trimmed = trim_unicode_whitespace(query);
  if (trimmed.empty()) return std::nullopt;
  // The key owns a copy of the trimmed text, so it can outlive the caller's query.
  return NativeSearchResultsKey{folder, std::string(trimmed), settings};
}

std::vector<FileEntry> native_merge_spotlight_hits(const std::vector<FileEntry>& walked,
                                                   const std::vector<FileEntry>& hits) {
  std::unordered_set<std::string> paths;
  paths.reserve(walked.size());
  // Paths are compared by normalised spelling: "/a/./b" and "/a/b" are one file. The disk is not
  // asked, so a link and its target stay two entries.
  for (const FileEntry& entry : walked) paths.insert(entry.path().lexically_normal().native());
  std::vector<FileEntry> merged = walked;
  for (const FileEntry& hit : hits) {
    // The insert both tests and records, so a hit repeated within the index's own list is dropped
    // too: walked a, b with hits b, c, c gives a, b, c.
    if (paths.insert(hit.path().lexically_normal().native()).second) merged.push_back(hit);
  }
  return merged;
}

void native_request_window_search(NativeWindowSearch& search, const std::optional<NativeSearchResultsKey>& walk_key,
                                  const std::optional<NativeSpotlightSearchKey>& index_key,
                                  std::uint64_t folder_generation, NativeSearchClock::time_point now) {
  if (walk_key) {
    // Results walked beside an older listing of the folder are walked again.
    if (search.walked_beside_generation != folder_generation) native_drop_folder_search_results(search.walk);
    // The generation is noted only when the request returns true. Otherwise the old number stays,
    // and the next frame drops the results and asks again.
    if (native_request_folder_search(search.walk, *walk_key)) search.walked_beside_generation = folder_generation;
  }
  // An absent key starts nothing here; dropping the old search is left to the poll.
  if (index_key) native_spotlight_search_for(search.spotlight_search, *index_key, now, search.spotlight_runner);
}

NativeWindowSearchPoll native_poll_window_search(NativeWindowSearch& search,
                                                 const std::optional<NativeSearchResultsKey>& walk_key,
                                                 const std::optional<NativeSpotlightSearchKey>& index_key,
                                                 const fs::path& folder, NativeSearchClock::time_point now) {
  NativeWindowSearchPoll poll;
  // Both polls run before either answer is looked at, so one search reporting never holds up the
  // other.
  const NativeFolderSearchPoll walked = native_poll_folder_search(search.walk, walk_key, now);
  const NativeSpotlightSearchPoll indexed = native_poll_spotlight_search(search.spotlight_search, index_key, now);
  poll.repaint_at = earlier(walked.repaint_at, indexed.repaint_at);
  if (walked.results_changed || indexed.results_changed || indexed.dropped ||
      !paths_equal(search.shown_folder, folder)) {
    poll.shown_changed = native_refresh_window_search_shown(search, folder);
  }
  // The count is shown once the list is that of the wanted query.
  const bool walked_wanted = walk_key && search.walk.snapshot && search.walk.snapshot->key == *walk_key;
  // An index outcome that comes before the walk's is not announced, because its hits are not in
  // the list yet.
  poll.first_outcome = (walked.first_outcome || indexed.first_outcome) && walked_wanted;
  return poll;
}

bool native_refresh_window_search_shown(NativeWindowSearch& search, const fs::path& folder) {
  std::vector<FileEntry> list;
  const Result<std::vector<FileEntry>>* walked = native_folder_search_shown(search.walk, folder);
  if (walked != nullptr && walked->has_value()) {
    const std::optional<NativeSpotlightSearch>& index = search.spotlight_search;
    // The index's hits join only the results of the same query.
    if (index && index->results && same_search(search.walk.snapshot->key, index->key)) {
      list = native_merge_spotlight_hits(**walked, *index->results);
    } else {
      list = **walked;
    }
  }
  // Returning early leaves the list's generation alone. The folder is compared as well: two
  // folders may both give an empty list, and shown_folder must still move on, or each later poll
  // would come back here.
  if (paths_equal(search.shown_folder, folder) && same_entries(list, search.shown.list())) return false;
  search.shown_folder = folder;
  search.shown.assign(std::move(list));
  return true;
}

Result<const NativeFolderEntries*> native_window_search_shown(const NativeWindowSearch& search,
                                                              const fs::path& folder) {
  // Static, so the returned pointer stays valid after the call.
  static const NativeFolderEntries nothing_yet;
  const Result<std::vector<FileEntry>>* walked = native_folder_search_shown(search.walk, folder);
  // The error is tested before the folder, so a failed walk is reported and not shown as an empty
  // list.
  if (walked != nullptr && !walked->has_value()) return std::unexpected(walked->error());
  if (!paths_equal(search.shown_folder, folder)) return &nothing_yet;
  return &search.shown;
}

bool native_window_search_running(const NativeWindowSearch& search) {
  return search.walk.job.has_value() || (search.spotlight_search && search.spotlight_search->job.has_value());
}

void native_invalidate_window_search(NativeWindowSearch& search) {
  native_drop_folder_search_results(search.walk);
  native_request_spotlight_search_restart(search.spotlight_search);
}

}  // namespace quillmere::native
