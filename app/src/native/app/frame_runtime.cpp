// The frame logic that runs before the window is drawn, and the raw-input
// callback. The frame never waits: every background channel is read with
// non-blocking receives, and work that must wait is looked at again in a
// later frame that the loop asks for.
//
// The steps of a frame, in order:
//    1 theme and text scale            11 update messages
//    2 window title                    12 the instant of the timed steps
//    3 menu-bar commands               13 a pending click to rename
//    4 (F2 arrives as a key)           14 folder-watch events (128 a frame),
//                                         the Trash's watch
//    5 close request                   15 folder rescan (a background listing)
//    6 full-screen request             16 Locations rescan
//    7 file operations, the clipboard  17 Network rescan
//    8 undo and redo job               18 the search jobs
//    9 listing results                 19 background activities
//   10 folder-tree rows, their watch   20 automatic update check
//                                      21 a repaint within 5 seconds
//                                      22 a large folder's freed memory
// After 17, the location pages take their finished walks and start the one
// the shown page needs, and the Git checkout-excluded snapshot of the folder
// is taken (or its job started).
// After step 13 the answer of a file being opened in its default application.
// Before step 1 of the second frame, the work held for the first frame starts.

#include <imgui.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "native/app/native_quillmere_app.h"
#include "native/app/window_icon_image.h"
#include "native/commands/menu_command_queue.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_error_text.h"
#include "native/localization/localization.h"
#include "native/theme/visuals.h"
#include "paths/path_parts.h"
#include "platform/background_job.h"
#include "platform/directory_reader.h"
#include "platform/memory_reuse.h"

namespace quillmere::native {

namespace {

namespace fs = std::filesystem;

constexpr auto kTimedStepsInterval = std::chrono::seconds(5);
// While a background activity runs or its toast lingers.
constexpr auto kActivityRepaint = std::chrono::milliseconds(50);

// The window icon is set once in the process.
std::atomic<bool> g_window_icon_installed{false};

// -- Hooks of the features still to come, in the order of the frame.

// 10. The folder tree takes the rows of its background load; while a build
// runs or waits the frame comes back every 16 ms.
void accept_folder_tree_rows(NativeQuillmereApp& app, shell::WindowFrame& frame) {
  if (app.accept_navigation_tree_rows()) frame.request_repaint();
  if (app.keep_navigation_tree_watch_current()) frame.request_repaint();
  if (app.navigation_tree.jobs.busy()) frame.request_repaint_after(std::chrono::milliseconds(16));
}

// 19. What the background activities report: the thumbnail service's
// generations and the search of all subfolders, the walk's or the index's.
struct ActivityReadings {
  bool icons_busy = false;
  std::uint64_t icons_done = 0;
  std::uint64_t icons_total = 0;
  bool index_search_running = false;
};
ActivityReadings read_background_activities(const NativeQuillmereApp& app) {
  const NativeThumbnailCache& icons = app.thumbnails.service;
  return {.icons_busy = icons.busy(),
          .icons_done = icons.batch_done(),
          .icons_total = icons.batch_total(),
          .index_search_running = native_window_search_running(app.search)};
}

bool folder_is_gone(const fs::path& folder) {
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(folder, true);
  if (!metadata) return metadata.error() == ENOENT || metadata.error() == ENOTDIR;
  return metadata->type != platform::DirectoryEntryType::Directory;
}

}  // namespace

NativeInstant NativeQuillmereApp::now() const {
  return window.clock ? window.clock() : std::chrono::steady_clock::now();
}

void NativeQuillmereApp::raw_input(shell::WindowFrame& frame, shell::InputEvent& event) {
  (void)frame;
  (void)event;
  // A one-button pointer's Control-click is no secondary click here: the
  // Control key is this desktop's command key, and Ctrl with a click toggles
  // an item as on Windows. So no button is rewritten.
  // A drag that leaves the window ends in the window itself (its items go
  // on the clipboard), so no pointer release is made up here.
}

void NativeQuillmereApp::install_window_icon_once(shell::WindowFrame& frame) {
  if (g_window_icon_installed.load()) return;
  if (frame.set_window_icon_png(native_window_icon_png())) g_window_icon_installed.store(true);
}

void NativeQuillmereApp::hold_work_for_first_frame() {
  window.holding_work_for_first_frame = true;
  thumbnails.service.hold_generations();
  // The first frame draws the rows' kinds as drawn icons; their pictures are
  // decoded once it is shown.
  window.icon_decode_runner = std::move(icon_textures.decode);
  icon_textures.decode = [this](std::function<void()> work) { window.held_icon_decodes.push_back(std::move(work)); };
}

void NativeQuillmereApp::start_work_held_for_first_frame() {
  window.holding_work_for_first_frame = false;
  if (std::optional<fs::path> folder = std::exchange(window.held_folder_listing, std::nullopt)) {
    if (location_kind == NativeLocationKind::Folder && paths_equal(*folder, state.current_path)) {
      start_background_directory_entries_load(*folder, true);
    }
  }
  icon_textures.decode = std::move(window.icon_decode_runner);
  for (std::function<void()>& work : std::exchange(window.held_icon_decodes, {})) icon_textures.decode(std::move(work));
  thumbnails.service.release_generations();
  volumes.gio_network.refresh(now());
}

void NativeQuillmereApp::frame_logic(shell::WindowFrame& frame) {
  // The frame logic after the first frame's runs once that frame is shown.
  if (window.holding_work_for_first_frame && std::exchange(window.first_frame_begun, true)) {
    start_work_held_for_first_frame();
  }
  install_window_icon_once(frame);
  run_frame_logic(frame);
  // The next frame, which starts the held work, follows at once.
  if (window.holding_work_for_first_frame) frame.request_repaint();
  // The accessibility bus's requests become this frame's, after everything
  // else the frame takes in.
  for (const shell::InputEvent& event : frame.events()) {
    if (event.kind == shell::InputEventKind::FocusChanged) accessibility_bridge.window_focused = event.pressed;
  }
  native_accessibility_bridge_before_frame(accessibility_bridge, native_accessibility_tree());
}

void NativeQuillmereApp::run_frame_logic(shell::WindowFrame& frame) {
  apply_frame_theme_and_text_scale(frame);  // 1
  send_window_title(frame);                 // 2
  dispatch_menu_bar_commands();             // 3
  pass_window_requests_to_shell(frame);     // 5, 6
  run_file_operation_workers(frame);        // 7
  take_pasteboard_reading(frame);
  take_drag_out_end(frame);
  take_undo_job_result(now());              // 8
  accept_directory_listing_results();       // 9
  accept_folder_tree_rows(*this, frame);    // 10
  if (accept_update_messages()) frame.request_repaint();  // 11
  // The system dialogs' waiting request (mail, mount, unmount).
  if (take_system_request_result()) frame.request_repaint_after(std::chrono::milliseconds(50));
  if (take_volume_eject_result()) frame.request_repaint_after(std::chrono::milliseconds(50));
  if (update.job_running) frame.request_repaint_after(std::chrono::milliseconds(100));
  const NativeInstant instant = now();      // 12
  take_pending_rename_click(frame, instant);
  take_default_application_launch_result(frame, instant);
  if (auto wanted = take_folder_change_events(instant)) frame.request_repaint_after(*wanted);  // 14
  if (keep_trash_watch_current()) frame.request_repaint();
  accept_folder_rescan_result();
  run_periodic_rescans(instant);  // 15 to 17
  if (take_gio_network_roots(instant)) frame.request_repaint_after(std::chrono::milliseconds(100));
  if (keep_location_pages_current()) frame.request_repaint();
  if (take_git_checkout_excluded_snapshot()) frame.request_repaint();
  run_search_jobs(frame, instant);  // 18
  if (take_typeahead_search_answer()) frame.request_repaint();
  record_background_activities(frame, instant);  // 19
  maybe_start_update_check(instant);  // 20
  frame.request_repaint_after(kTimedStepsInterval);  // 21
  // 22. The list drawn last is the small folder's by now, so the large one's
  // copies are all freed; or a large listing taken two frames ago has been
  // drawn, and what making it took is freed.
  // On a thread: it costs 15 ms and more after a folder of 100,000 entries.
  if (large_list_memory.should_hand_back(std::max(state.entries.size(), displayed.size()))) {
    platform::return_freed_memory_to_system_in_background();
  }
}

void NativeQuillmereApp::apply_frame_theme_and_text_scale(shell::WindowFrame& frame) {
  if (accessibility_display.accessibility_observer) accessibility_display.accessibility_observer->poll(now());
  if (ImGui::GetCurrentContext() == nullptr) {
    // No interface (a test or a benchmark of the frame alone): only the flag.
    if (accessibility_display.accessibility_display_changed->exchange(false)) frame.request_repaint();
    return;
  }
  // The stored theme, or a toggled one, applies from this frame on; labels
  // of the toolkit hold no selectable text, so nothing is switched off.
  if (native_apply_frame_visuals_and_text_scale(ImGui::GetStyle(), ImGui::GetIO(), theme.theme_mode, theme.text_scale,
                                                theme.text_scale_from_command_line, desktop_color_scheme.prefers_dark(),
                                                *accessibility_display.accessibility_display_changed)) {
    frame.request_repaint();
  }
}

void NativeQuillmereApp::send_window_title(shell::WindowFrame& frame) {
  std::string title =
      native_window_title(location_kind, state.current_path, folder_options.folder_options_view.full_path_title);
  if (window.window_title_sent == title) return;
  frame.set_title(title);
  window.window_title_sent = std::move(title);
}

void NativeQuillmereApp::dispatch_menu_bar_commands() {
  for (const NativeQuillmereCommand& command : native_drain_macos_system_menu_commands()) handle_ui_command(command);
}

void NativeQuillmereApp::pass_window_requests_to_shell(shell::WindowFrame& frame) {
  // Read each frame for the windows this one opens, which open beside it.
  window.position = frame.position();
  if (std::exchange(window.close_requested, false)) frame.close();
  if (std::optional<bool> fullscreen = std::exchange(window.fullscreen_request, std::nullopt)) {
    frame.set_fullscreen(*fullscreen);
  }
}

void NativeQuillmereApp::accept_directory_listing_results() {
  while (std::optional<NativeDirectoryEntriesLoadResult> result = listing.listing_receiver.try_receive()) {
    // Only the awaited folder while it is still the one shown; an awaited
    // folder that is no longer shown stays awaited.
    if (!listing.awaits(result->path) || !paths_equal(result->path, state.current_path)) continue;
    if (result->names_only && result->entries) {
      take_quick_listing_rest(std::move(*result));
      continue;
    }
    listing.awaited_listing_path.reset();
    if (listing.reload_requested_path && paths_equal(*listing.reload_requested_path, result->path)) {
      listing.reload_requested_path.reset();
      start_background_directory_entries_load(result->path);
      continue;
    }
    if (!result->entries) {
      // The rest of a folder the navigation showed a part of fails as the
      // navigation would have.
      report_current_folder_read_error(
          result->names_only ? native_item_error(NativeItemAction::Open, result->path, result->entries.error())
                             : result->entries.error());
      continue;
    }
    // The quick listing it replaces is freed on a job: 100,000 entries take
    // milliseconds to free, and the orders of a million entries' names some
    // more.
    std::shared_ptr<const std::vector<FileEntry>> replaced = state.entries.share();
    std::shared_ptr<const NativeEntryViewOrders> replaced_orders = state.entries.view_orders();
    state.entries.assign_listing(NativeListedEntries{std::move(*result->entries), std::move(result->view_orders)});
    if (replaced != nullptr && replaced.use_count() == 1) {
      platform::spawn_background_job([replaced = std::move(replaced), replaced_orders = std::move(replaced_orders)] {});
    }
    large_list_memory.listing_taken(state.entries.size());
    // The job made the digest the next rescan compares with, so that the
    // interface thread never compares this listing entry by entry.
    folder_rescan.shown = result->digest;
    folder_rescan.shown->generation = state.entries.generation();
    // The folder was just read in full: the periodic rescan counts from now
    // instead of reading a large folder again at once.
    folder_watch.last_folder_poll = now();
    // The job's test of the listing, for the view mode and the pictures.
    item_pictures.tested_folder = state.current_path;
    item_pictures.tested_generation = state.entries.generation();
    item_pictures.application_folder = result->application_folder;
    thumbnails.forget_folder_answers();
    // Items that are gone from the folder are no longer selected.
    state.retain_selection_to_current_entries();
    apply_resolved_view_mode_for_current_folder(result->application_folder);
    status.error_message.reset();
    status.show_refresh_notice(native_text("status.folder_details_loaded"));
  }
}

void NativeQuillmereApp::take_quick_listing_rest(NativeDirectoryEntriesLoadResult result) {
  // The whole folder by name, where the navigation showed its first part:
  // the selection, focus and anchor stay on their items, the view's scroll
  // offset where it was; the details are still awaited.
  state.replace_current_directory_listing_preserving_selection(
      result.path, NativeListedEntries{std::move(*result.entries), std::move(result.view_orders)});
  large_list_memory.listing_taken(state.entries.size());
  // The job's test of the names, for the pictures.
  item_pictures.tested_folder = state.current_path;
  item_pictures.tested_generation = state.entries.generation();
  item_pictures.application_folder = result.application_folder;
  thumbnails.forget_folder_answers();
}

std::optional<IoError> NativeQuillmereApp::handle_current_folder_read_error(const IoError& error) {
  if (leave_vanished_current_folder()) return std::nullopt;
  return error;
}

void NativeQuillmereApp::report_current_folder_read_error(const IoError& error) {
  if (std::optional<IoError> left = handle_current_folder_read_error(error)) status.error_message = left->display_text();
}

bool NativeQuillmereApp::leave_vanished_current_folder() {
  if (location_kind != NativeLocationKind::Folder || current_folder_is_git_checkout_excluded_virtual() ||
      !folder_is_gone(state.current_path)) {
    return false;
  }
  const fs::path gone = state.current_path;
  std::optional<fs::path> nearest = path_parent(gone);
  while (nearest && folder_is_gone(*nearest)) nearest = path_parent(*nearest);
  if (!nearest || !navigate_to_with_history(*nearest)) return false;
  if (!history.back.empty() && paths_equal(history.back.back(), gone)) history.back.pop_back();
  ++navigation_tree.refresh_generation;
  // Kept when the parent's details come in, as the outcome of file work is.
  std::string text = native_format_text("status.folder_vanished",
                                        {{"name", native_path_title(gone)}, {"folder", native_path_title(*nearest)}});
  status.held_outcome = text;
  status.show_status(std::move(text));
  return true;
}

void NativeQuillmereApp::record_background_activities(shell::WindowFrame& frame, NativeInstant instant) {
  // Pictures made for items no view shows any more still come in, so the
  // activity ends.
  thumbnails.service.take_finished_generations(thumbnails.repaints);
  const ActivityReadings readings = read_background_activities(*this);
  background_activities.record(NativeBackgroundActivityKind::IconExtraction, instant, readings.icons_busy,
                               readings.icons_done, readings.icons_total);
  background_activities.record(NativeBackgroundActivityKind::IndexSearch, instant, readings.index_search_running,
                               readings.index_search_running ? 0 : 1, 1);
  background_activities.prune(instant);
  if (readings.icons_busy || readings.index_search_running || !background_activities.empty()) {
    frame.request_repaint_after(kActivityRepaint);
  }
}

}  // namespace quillmere::native
