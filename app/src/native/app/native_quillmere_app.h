#pragma once
// The one application object of a window: the table of contents of the
// window. Each feature keeps its state in one member, a struct declared in
// the feature's own header; the object adds only the few window-wide fields.
// Its operations live in this folder, one file per concern:
//   startup.cpp              building the object and running the window
//   app_creation.cpp         the shell's creator: fonts, visuals, stored settings
//   settings_persistence.cpp the stored settings (save and restore)
//   frame_runtime.cpp        the per-frame logic before drawing
//   keyboard.cpp             the frame's keys to commands
//   command_dispatch.cpp     every command's one path
//   location_navigation.cpp  opening folders and the virtual locations
//   folder_watch_runtime.cpp the background listing, the folder watch, rescans
//   file_view_render.cpp     drawing the window
//   status_activity.cpp      the status bar
//   file_view_selection.cpp  the Items view's keyboard moves and type-ahead
// A new feature adds its member below, in its group, and its operations in a
// file of its own here; see docs/architecture.md.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/address_search/address_bar.h"
#include "native/address_search/search_box.h"
#include "native/app/window_state.h"
#include "native/app_state/instant.h"
#include "native/app_state/native_quillmere_state.h"
#include "native/app_state/status_texts.h"
#include "native/commands/command.h"
#include "native/file_list/displayed_entries.h"
#include "native/file_list/file_view_settings.h"
#include "native/file_list/items_view_state.h"
#include "native/file_list/keyboard_selection.h"
#include "native/file_list/listing/background_listing.h"
#include "native/file_list/listing/folder_watch_state.h"
#include "native/file_list_locations/volume_roots.h"
#include "native/folder_options/folder_options_values.h"
#include "native/layout/window_layout.h"
#include "native/navigation/details_columns.h"
#include "native/navigation/location_kind.h"
#include "native/navigation/navigation_pane_state.h"
#include "native/navigation/navigation_rules.h"
#include "native/navigation/stored_folder_lists.h"
#include "native/navigation/tab.h"
#include "native/preview_details/right_pane_state.h"
#include "native/theme/accessibility_display_observer.h"
#include "native/theme/theme_state.h"
#include "platform/settings_store.h"
#include "shell/window_shell.h"

namespace quillmere::native {

class NativeQuillmereApp final : public shell::WindowApp {
 public:
  NativeQuillmereApp(NativeQuillmereState state, NativeInstant start);

  // -- Window-shell callbacks
  void raw_input(shell::WindowFrame& frame, const shell::InputEvent& event) override;
  void frame_logic(shell::WindowFrame& frame) override;
  void draw(shell::WindowFrame& frame) override;
  void save(platform::SettingsStore& store) override;

  // -- Stored settings (settings_persistence.cpp)
  void save_settings(platform::SettingsStore& store);
  void restore_settings(const platform::SettingsStore& store,
                        const std::optional<NativeDetailsColumnOrder>& command_line_column_order);

  // -- Navigation (location_navigation.cpp)
  // Makes the folder current: its quick listing at once, its details from a
  // background listing; records history and recent folders, restarts the
  // folder watch.
  Status navigate_to_with_history(const std::filesystem::path& folder);
  // The virtual locations; they keep the last folder as the current folder.
  void navigate_home();
  void navigate_gallery();
  void navigate_network();
  void navigate_this_pc();
  void show_location_page(NativeLocationKind kind);
  Status go_back();
  Status go_forward();
  Status go_up();
  // The Open command: the focused item in its default application, or the
  // folder in place, or (folders in their own window) the folder to open in
  // a new window.
  Result<NativeOpenedPath> open_selected_path_with_browse_folders_policy_and_default_opener();
  // The same with the opener of files, archives and applications given.
  Result<NativeOpenedPath> open_selected_path_with_browse_folders_policy(
      const std::function<Status(const std::filesystem::path&)>& open_in_default_application);
  void sync_active_tab_to_current_location();
  void sync_address_bar_to_current_path();
  void sync_address_bar_to_location();
  // By the folder options' start location, when neither a start folder nor a
  // location word was given.
  Status restore_recent_folder_start_location_if_allowed(bool initial_path_is_default);

  // -- Background listing and folder watch (folder_watch_runtime.cpp)
  void start_background_directory_entries_load(const std::filesystem::path& folder);
  Result<NativeQuickRefreshOutcome> refresh_folder_with_fast_entries_before_details(const std::filesystem::path& folder,
                                                                                    bool start_background,
                                                                                    bool force_replace);
  // A failure to start the watch is not reported: the periodic rescan goes on.
  void restart_current_folder_watcher();
  void clear_current_folder_watcher();
  // The Refresh command: the quick listing with details after it, and the
  // watch started again.
  Status refresh_current_folder();
  // Frame steps: the folder watch's events, then the periodic rescans.
  void take_folder_change_events(NativeInstant now);
  void run_periodic_rescans(NativeInstant now);

  // -- Keys and commands (keyboard.cpp, command_dispatch.cpp)
  // Turns the frame's keys into at most one command, or into the Items
  // view's type-ahead text; takes the events it used out of the list.
  std::optional<NativeQuillmereCommand> handle_keyboard_shortcuts_with_context(
      shell::InputEventList& events, bool text_edit_focus, std::optional<std::string>& file_list_typeahead);
  // The one match over the commands.
  Status perform_command(const NativeQuillmereCommand& command);
  // Every command of the keys, the toolbar and the views: performs it and
  // shows its error in the error line.
  void handle_ui_command(const NativeQuillmereCommand& command);

  // -- Per-frame logic (frame_runtime.cpp)
  void run_frame_logic(shell::WindowFrame& frame);
  void accept_directory_listing_results();

  // -- Drawing (file_view_render.cpp, status_activity.cpp); the views add
  // the commands they raise
  void show_navigation_buttons(std::vector<NativeQuillmereCommand>& raised);
  void show_plain_file_list(std::vector<NativeQuillmereCommand>& raised);
  void show_status_line();

  // -- Displayed entries, keyboard selection and type-ahead (file_view_selection.cpp)
  // The entries the Items view shows, in view order (folders first, then the
  // window's sort). Grouping does not reorder them.
  Result<std::vector<FileEntry>> displayed_entries() const;
  // The same list and its groups, from the cache of `displayed`.
  Result<NativeDisplayedEntries::View> displayed_entries_view();
  // Each returns the path it landed on (none for an empty list), or the
  // error of the displayed entries, before anything changed.
  Result<std::optional<std::filesystem::path>> run_file_list_keyboard_command(const NativeQuillmereCommand& command);
  Result<std::optional<std::filesystem::path>> select_displayed_entry_by_typeahead_text(std::string_view text,
                                                                                       NativeInstant now);

  // -- The window: its folder and where it is
  NativeQuillmereState state;
  NativeLocationKind location_kind = NativeLocationKind::Folder;
  NativeNavigationHistory history;  // shared by the tabs
  std::filesystem::path trash_folder;
  NativeStatusTexts status;  // status line, error line, toast
  NativeWindowState window;  // what the shell was last told

  // -- Folder contents kept true to the disk
  NativeBackgroundListing listing;
  NativeFolderWatchState folder_watch;
  NativeVolumeRootsState volumes;  // This PC and Network

  // -- Top of the window
  NativeTabBarState tab_bar;
  NativeAddressBarState address_bar;
  NativeSearchBoxState search_box;

  // -- Panes and layout
  NativeWindowLayout layout;
  NativeNavigationPaneState navigation_pane;
  NativeFolderLists folder_lists;   // Quick access, favorites, recent folders
  NativeRightPaneState right_pane;  // preview and details

  // -- The file view
  NativeFileViewSettings file_view;
  NativeDetailsColumnsState details_columns;
  NativeItemsViewState items_view;
  NativeDisplayedEntries displayed;

  // -- Look and options
  NativeThemeState theme;
  NativeAccessibilityDisplayState accessibility_display;
  NativeFolderOptionsState folder_options;

 private:
  NativeItemsViewSelection items_view_selection();
  NativeItemsViewContext items_view_context() const;
};

}  // namespace quillmere::native
