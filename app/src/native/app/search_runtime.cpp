// The search of a folder as the window runs it: the walk below the folder
// and the index search, each on a thread of its own, started for the applied
// query, taken by the frame loop without waiting, and worked out again after
// every command, a finished rename or the end of a file operation.

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/search_result_count.h"
#include "shell/window_shell.h"

namespace quillmere::native {

std::optional<NativeSearchResultsKey> NativeQuillmereApp::wanted_folder_search_key() const {
  return native_folder_search_key(location_kind, state.current_path, search_box.search_query,
                                  folder_options.folder_options_search);
}

std::optional<NativeSpotlightSearchKey> NativeQuillmereApp::wanted_spotlight_search_key() const {
  return native_spotlight_search_key(location_kind, state.current_path, search_box.search_query,
                                     folder_options.folder_options_search);
}

void NativeQuillmereApp::request_search_jobs(NativeInstant now) {
  // A walk that has sent wakes the window rather than wait for its next poll.
  if (!search.walk.wake) search.walk.wake = [] { shell::request_window_repaint_from_any_thread(); };
  native_request_window_search(search, wanted_folder_search_key(), wanted_spotlight_search_key(),
                               state.entries.generation(), now);
}

void NativeQuillmereApp::run_search_jobs(shell::WindowFrame& frame, NativeInstant now) {
  const std::optional<NativeSearchResultsKey> walk_key = wanted_folder_search_key();
  const std::optional<NativeSpotlightSearchKey> index_key = wanted_spotlight_search_key();
  request_search_jobs(now);
  const NativeWindowSearchPoll poll = native_poll_window_search(search, walk_key, index_key, state.current_path, now);
  if (poll.shown_changed) frame.request_repaint();
  if (poll.first_outcome) {
    if (Result<NativeDisplayedEntries::View> shown = displayed_entries_view()) {
      status.show_status(format_search_result_count(shown->entries.size()));
    }
  }
  if (poll.repaint_at) {
    frame.request_repaint_after(std::chrono::ceil<std::chrono::milliseconds>(
        std::max(*poll.repaint_at - now, NativeInstant::duration::zero())));
  }
}

void NativeQuillmereApp::invalidate_search_results() { native_invalidate_window_search(search); }

}  // namespace quillmere::native
