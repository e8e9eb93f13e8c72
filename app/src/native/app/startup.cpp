#include "native/app/startup.h"

#include <cstdlib>
#include <system_error>

#include "native/app/app_creation.h"
#include "native/app_state/interrupted_operations_status.h"
#include "native/app_version.h"
#include "native/dialogs/new_window_request.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/file_list_locations/volume_roots.h"
#include "native/file_operations/trash_entries.h"
#include "native/localization/localization.h"
#include "native/navigation/stored_folder_lists.h"
#include "platform/accessibility_bus.h"
#include "platform/desktop_color_scheme.h"
#include "platform/gio_mounts.h"
#include "platform/mount_table.h"
#include "shell/window_shell.h"
#include "trash/trash_folders.h"

namespace quillmere::native {

NativeQuillmereApp::NativeQuillmereApp(NativeQuillmereState folder_state, NativeInstant start)
    : state(std::move(folder_state)) {
  window.open_new_window = execute_native_new_window_request;
  folder_watch.last_folder_poll = start;
  volumes.last_this_pc_refresh = start;
  volumes.last_network_refresh = start;
}

shell::WindowOptions native_window_options(const std::optional<std::pair<float, float>>& inner_size) {
  shell::WindowOptions options;
  std::pair<float, float> size = inner_size.value_or(std::pair(1680.0f, 1000.0f));
  options.inner_width = size.first;
  options.inner_height = size.second;
  options.min_inner_size = std::pair(native_minimum_window_width, native_minimum_window_height);
  return options;
}

std::filesystem::path default_home_trash_folder() {
  if (std::optional<std::filesystem::path> trash = default_home_trash()) return *trash;
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) temporary = "/tmp";
  return temporary / "Trash";
}

std::unique_ptr<NativeQuillmereApp> native_build_app(const NativeRunOptions& options) {
  const std::filesystem::path& start_folder = options.initial_path;

  // Steps 2 and 3: the quick listing decides how the folder is read. A
  // folder larger than the part a navigation reads itself starts as entering
  // it does: that part in the first frame, the rest of the names and then
  // the details from the listing's job.
  std::optional<NativeQuillmereState> state;
  std::optional<IoError> listing_error;
  bool details_follow = false;
  bool names_first = false;
  Result<NativeListingPart> quick = native_read_quick_listing_part(start_folder, native_quick_listing_first_part);
  if (!quick) {
    listing_error = quick.error();
  } else if (!quick->whole || native_folder_shows_quick_listing_first(start_folder, quick->entries)) {
    names_first = !quick->whole;
    state = NativeQuillmereState::from_listing(start_folder, NativeListedEntries{std::move(quick->entries), nullptr});
    details_follow = true;
  } else {
    Result<NativeQuillmereState> loaded = NativeQuillmereState::load(start_folder);
    if (loaded) {
      state = std::move(*loaded);
    } else {
      listing_error = loaded.error();
    }
  }
  if (!state) {
    // Step 14: the window opens on the path with no entries.
    state = NativeQuillmereState::from_entries(start_folder, {});
  }

  // Steps 4 to 7.
  auto app = std::make_unique<NativeQuillmereApp>(std::move(*state), std::chrono::steady_clock::now());
  if (listing_error) app->status.error_message = listing_error->display_text();
  app->address_bar.show_path(app->state.current_path);
  app->folder_lists.recent_folders = native_initial_recent_folder_paths(app->state.current_path);
  app->tab_bar.tabs.push_back(
      NativeQuillmereTab{.title = native_tab_title(NativeLocationKind::Folder, app->state.current_path),
                         .path = app->state.current_path,
                         .id = 1,
                         .location_kind = NativeLocationKind::Folder});
  app->tab_bar.active_tab_id = 1;
  app->tab_bar.next_tab_id = 2;

  // Step 8: volumes and the Trash.
  app->folder_watch.last_folder_poll = std::chrono::steady_clock::now();
  NativeVolumeRootsState& volumes = app->volumes;
  volumes.this_pc_root_provider = [] { return native_macos_mounted_volume_roots("/Volumes"); };
  volumes.network_root_provider = [] {
    return native_macos_network_volume_roots(native_macos_mounted_volume_roots("/Volumes"));
  };
  volumes.refresh_this_pc_volume_roots();
  volumes.last_this_pc_refresh = std::chrono::steady_clock::now();
  volumes.refresh_network_volume_roots();
  volumes.last_network_refresh = std::chrono::steady_clock::now();
  app->trash_folder = default_home_trash_folder();
  app->earlier_trash_folder = earlier_home_trash_folder();
  app->trash_view.mounted_volume_tops = [] { return platform::local_volume_tops(platform::watched_current_mounts()); };

  // Steps 10 and 11.
  if (!listing_error && details_follow && names_first) {
    app->window.held_folder_listing = app->state.current_path;
  } else if (!listing_error && details_follow) {
    app->start_background_directory_entries_load(app->state.current_path);
  }
  app->restart_current_folder_watcher();

  // Step 12: the command line's view settings, without a toast.
  if (options.initial_view_mode != NativeFileViewMode::Details) app->file_view.view_mode = options.initial_view_mode;
  if (options.initial_group_key != NativeGroupKey::None) app->set_group_key(options.initial_group_key);
  app->status.toast.reset();
  app->theme.theme_mode = options.theme_mode;
  app->theme.text_scale = options.text_scale;
  app->theme.text_scale_from_command_line = options.text_scale_from_command_line;

  // Step 13: the start location.
  if (options.initial_location != NativeLocationKind::Folder) app->show_location_page(options.initial_location);
  if (options.open_map_network_drive_dialog) app->open_map_network_drive_dialog();
  if (options.open_disconnect_network_drive_dialog) app->open_disconnect_network_drive_dialog();
  return app;
}

Status run_native_app_with_options(NativeRunOptions options) {
  // The desktop's light or dark preference is asked first, on the watch's
  // own thread, so that the answer is there by the first frame.
  auto color_scheme = platform::DesktopColorSchemeWatch::start([] { shell::request_window_repaint_from_any_thread(); });
  shell::WindowOptions window = native_window_options(options.window_inner_size);
  window.position = options.window_position;
  // Before the start folder is read and this run starts operations of its
  // own: what earlier runs left unfinished is finished, and the status bar
  // says what was done.
  const InterruptedOperationsReport recovered = recover_interrupted_operations(default_home_trash_folder());
  // Records whose items are gone (a crash between a record and its item, a
  // restore killed once the item was back) are no trashed items.
  (void)native_remove_trash_records_without_items(default_home_trash_folder(),
                                                  platform::local_volume_tops(platform::watched_current_mounts()));
  std::unique_ptr<NativeQuillmereApp> app = native_build_app(options);
  app->desktop_color_scheme.watch = std::move(color_scheme);
  // The accessibility bus is joined after the first frame, on its own thread.
  app->accessibility_bridge.start_bus = [] {
    return platform::AccessibilityBus::start([] { shell::request_window_repaint_from_any_thread(); });
  };
  // GIO's network shares, asked on a job of their own (D-Bus may be slow)
  // once the first frame is on screen: Network lists them once the answer
  // comes.
  app->volumes.gio_network.reader = platform::gio_network_mounts;
  app->hold_work_for_first_frame();
  native_show_interrupted_operations(app->status, recovered);
  NativeAppCreatorOptions creator_options{
      .quick_access_pins = options.quick_access_pins,
      .initial_details_column_order = options.initial_details_column_order,
      .text_scale = options.text_scale,
      .text_scale_from_command_line = options.text_scale_from_command_line,
      .initial_path_is_default = options.initial_path_is_default,
      .theme_mode = options.theme_mode,
  };
  window.prepare_fonts = native_font_preparation(creator_options);
  auto creator = [app = std::move(app), creator_options](shell::WindowCreationContext& context) mutable {
    return native_create_app(std::move(app), creator_options, context);
  };
  return shell::run_window(kNativeApplicationName, window, std::move(creator));
}

std::string native_about_version_text() {
  return native_format_text("dialog.about.version", {{"version", native_program_version()}});
}

std::string copy_as_path_toast_message(const std::string& copied_text) {
  return copied_text + "\n" + native_text("toast.clipboard.path_copied");
}

}  // namespace quillmere::native
