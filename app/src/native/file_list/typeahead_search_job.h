#pragma once
// Type-ahead in a long displayed list, off the interface thread: a key's
// search runs on a job of its own over the list's type-ahead index (made on
// the first such job for the list, then kept for the next keys), and the
// window selects what it found when the answer arrives. Keys typed while a
// search runs wait in order and each is taken in turn once the answer
// before it is applied, so none is lost and a letter typed three times still
// steps three times.
//
//   a key:       if (search.busy()) search.waiting.push_back({text, now}); else take it;
//   taking one:  native_start_typeahead_search(search, shown, options, request);
//   each frame:  if (auto answer = search.job.take()) { native_keep_typeahead_index(search, *answer); apply; }

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "native/app_state/awaited_job.h"
#include "native/file_list/displayed_entries.h"
#include "native/file_list/items_view_state.h"
#include "native/file_list/typeahead_index.h"
#include "native/file_list/typeahead_selection.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

// From this many displayed entries on, a key is searched on a job (a walk of
// fewer names costs the frame less than a millisecond or two).
inline constexpr std::size_t native_typeahead_job_min_entries = 10'000;

struct NativeTypeaheadAnswer {
  std::weak_ptr<const void> list;  // the displayed list searched (its lists' identity)
  std::shared_ptr<const NativeTypeaheadIndex> index;
  NativeTypeaheadRequest request;
  std::optional<std::size_t> found;
  // The path of the entry found: where it is in a list that changed while
  // the job ran (a folder that keeps changing would otherwise never answer).
  std::optional<std::filesystem::path> found_path;
};

struct NativeTypeaheadKey {
  std::string text;
  NativeTypeaheadClock::time_point at;
};

struct NativeTypeaheadSearch {
  NativeAwaitedJob<std::string, NativeTypeaheadAnswer> job;
  std::deque<NativeTypeaheadKey> waiting;
  // The index of the list last searched, while that list lives, and the
  // folder it was searched in (a key's answer is for that folder only).
  std::shared_ptr<const NativeTypeaheadIndex> index;
  std::weak_ptr<const void> index_list;
  std::filesystem::path folder;
  // Repaint requests from the job's thread once it has answered (optional).
  std::function<void()> wake;
  // The list length from which keys go to a job (tests lower it).
  std::size_t job_min_entries = native_typeahead_job_min_entries;

  bool busy() const { return job.running() || !waiting.empty(); }
  // Forgets the search, the keys waiting and the index (another folder).
  void reset() {
    job.stop();
    waiting.clear();
    index.reset();
    index_list.reset();
    folder.clear();
  }
};

// Starts the search of `request` in the list `shown` on a job, with the kept
// index when it is this list's and was made with these options.
void native_start_typeahead_search(NativeTypeaheadSearch& search, NativeDisplayedEntries::View shown,
                                   const NativeViewOptions& options, NativeTypeaheadRequest request);

// Keeps the answer's index for the next keys.
void native_keep_typeahead_index(NativeTypeaheadSearch& search, const NativeTypeaheadAnswer& answer);

// Whether the answer was found in the list `shown` (else the list changed
// while it ran and the key is searched again).
bool native_typeahead_answer_is_for(const NativeTypeaheadAnswer& answer, const NativeDisplayedEntries::View& shown);

}  // namespace quillmere::native
