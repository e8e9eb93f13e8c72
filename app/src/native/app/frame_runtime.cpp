// The frame logic that runs before the window is drawn. It never waits:
// every background channel is read with non-blocking receives.

#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace {

constexpr auto kTimedStepsInterval = std::chrono::seconds(5);

}  // namespace

void NativeQuillmereApp::raw_input(shell::WindowFrame& frame, const shell::InputEvent& event) {
  (void)frame;
  (void)event;
}

void NativeQuillmereApp::frame_logic(shell::WindowFrame& frame) { run_frame_logic(frame); }

void NativeQuillmereApp::run_frame_logic(shell::WindowFrame& frame) {
  // Window title.
  std::string title = native_tab_title(location_kind, state.current_path);
  if (window.window_title_sent != title) {
    frame.set_title(title);
    window.window_title_sent = std::move(title);
  }

  // Listing results for the awaited folder.
  accept_directory_listing_results();

  // The folder watch's events (at most 128 a frame), then the rescans of the
  // folder, Locations and Network, each at most every 5 seconds.
  const NativeInstant now = std::chrono::steady_clock::now();
  take_folder_change_events(now);
  run_periodic_rescans(now);

  // Timed steps run at least every 5 seconds.
  frame.request_repaint_after(kTimedStepsInterval);
}

void NativeQuillmereApp::accept_directory_listing_results() {
  while (std::optional<NativeDirectoryEntriesLoadResult> result = listing.listing_receiver.try_receive()) {
    if (!listing.awaits(result->path) || !paths_equal(result->path, state.current_path)) continue;
    listing.awaited_listing_path.reset();
    if (listing.reload_requested_path && paths_equal(*listing.reload_requested_path, result->path)) {
      listing.reload_requested_path.reset();
      start_background_directory_entries_load(result->path);
      continue;
    }
    if (!result->entries) {
      status.error_message = result->entries.error().display_text();
      continue;
    }
    state.entries.assign(std::move(*result->entries));
    status.show_status(native_text("status.folder_details_loaded"));
  }
}

}  // namespace quillmere::native
