#pragma once
// The one application object of a window: the table of contents of the
// window. Each feature keeps its state in one member, a struct declared in
// the feature's own header; the object adds only the few window-wide fields.
// Its operations live in this folder, one file per concern:
//   startup.cpp              building the object and running the window
//   app_creation.cpp         the shell's creator: fonts, visuals, stored settings
//   settings_persistence.cpp the stored settings (save and restore)
//   frame_runtime.cpp        the per-frame logic before drawing, raw input
//   keyboard.cpp             the frame's keys to commands
//   command_dispatch.cpp     every command's one path
//   file_view_state.cpp      the view settings (view mode and its ladder)
//   location_navigation.cpp  opening folders and the virtual locations
//   folder_watch_runtime.cpp the background listing, the folder watch, rescans
//   file_view_render.cpp     drawing the window
//   status_activity.cpp      the status bar and the toasts
//   tabs.cpp                 opening a selected folder elsewhere
//   file_view_selection.cpp  the Items view's keyboard moves and type-ahead
//   window_layout.cpp        the main layout: panes, splitters, status bar
//   window_drop.cpp          files dropped onto the window from outside
//   navigation_pane_render.cpp the navigation pane and its folder tree
//   navigation_tree.cpp      the folder tree's rows and keyboard operations
//   navigation_actions.cpp   pins, favorites and paths of navigation folders
//   side_pane_body.cpp       the preview or details pane's body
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
#include "native/app_state/background_activity.h"
#include "native/app_state/instant.h"
#include "native/app_state/keyboard_focus.h"
#include "native/app_state/native_quillmere_state.h"
#include "native/app_state/status_texts.h"
#include "native/commands/command.h"
#include "native/dialogs/command_outcome.h"
#include "native/file_list/displayed_entries.h"
#include "native/file_list/file_view_settings.h"
#include "native/file_list/items_view_state.h"
#include "native/file_list/keyboard_selection.h"
#include "native/file_list/listing/background_listing.h"
#include "native/file_list/listing/folder_change_backlog.h"
#include "native/file_list/listing/folder_rescan_job.h"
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
#include "native/navigation_pane/navigation_section_entries.h"
#include "native/navigation_pane/navigation_tree_state.h"
#include "native/preview_details/right_pane_state.h"
#include "native/theme/accessibility_display_observer.h"
#include "native/theme/theme_state.h"
#include "platform/settings_store.h"
#include "shell/window_shell.h"

struct ImVec2;

namespace quillmere::native {

class NativeQuillmereApp final : public shell::WindowApp {
 public:
  NativeQuillmereApp(NativeQuillmereState state, NativeInstant start);

  // -- Window-shell callbacks
  void raw_input(shell::WindowFrame& frame, shell::InputEvent& event) override;
  void frame_logic(shell::WindowFrame& frame) override;
  void draw(shell::WindowFrame& frame) override;
  void save(platform::SettingsStore& store) override;

  // -- Stored settings (settings_persistence.cpp)
  void save_settings(platform::SettingsStore& store);
  void restore_settings(const platform::SettingsStore& store,
                        const std::optional<NativeDetailsColumnOrder>& command_line_column_order);

  // The window's clock: every timed step asks it.
  NativeInstant now() const;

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
  // Frame steps: the folder watch's events, merged at most every 100 ms
  // (gives when the next frame is wanted for what waits: more events than one
  // frame takes, or a backlog not merged yet), then the periodic rescans (the
  // folder's as a background listing) and the rescan's result.
  std::optional<std::chrono::milliseconds> take_folder_change_events(NativeInstant now);
  void run_periodic_rescans(NativeInstant now);
  void accept_folder_rescan_result();
  // An error of reading the shown folder again. When the folder itself is
  // gone the view empties and the error names the folder (NotFound "folder
  // does not exist: ..."); otherwise it is the error as it came. The report
  // puts it in the error line.
  IoError handle_current_folder_read_error(const IoError& error);
  void report_current_folder_read_error(const IoError& error);

  // -- Keys and commands (keyboard.cpp, command_dispatch.cpp)
  // Turns the frame's keys into at most one command, or into a type-ahead
  // text for the Items view or the folder tree; takes the events it used out
  // of the list, so that no widget drawn after sees them.
  std::optional<NativeQuillmereCommand> handle_keyboard_shortcuts_with_context(
      shell::InputEventList& events, const NativeKeyboardInputContext& context,
      std::optional<std::string>& file_list_typeahead, std::optional<std::string>& navigation_tree_typeahead);
  // The one match over the commands, then what every command does after it
  // (the cached search results dropped, a status toast for some).
  Result<NativeCommandOutcome> perform_command(const NativeQuillmereCommand& command);
  Result<NativeCommandOutcome> perform_command_without_search_invalidation(const NativeQuillmereCommand& command);
  // Every command of the keys, the menu bar, the toolbar and the views:
  // performs it, carries out its outcome and shows any error in the error line.
  void handle_ui_command(const NativeQuillmereCommand& command);
  // The status line raised as the toast, now; nothing without a status line.
  void show_current_status_toast();

  // -- View settings (file_view_state.cpp)
  // The mode, reported in the status line and a toast; remembered for the
  // current folder, or as the one mode of every folder when that is set.
  void set_file_view_mode(NativeFileViewMode mode);
  // One step along Details, List, Small, Medium, Large, Extra large icons.
  void step_file_view_size(bool larger);
  // The mode of the folder just entered: the global one, else its own.
  void apply_resolved_view_mode_for_current_folder();

  // -- Selection and focus regions (file_view_selection.cpp)
  // Selects every displayed entry; the number selected.
  Result<std::size_t> select_all_displayed_entries();
  // The selection for a command that hands files on ("copy path").
  Result<std::vector<std::filesystem::path>> selected_real_paths_for_file_payload(std::string_view command_name) const;

  // -- Opening a selected folder elsewhere (tabs.cpp)
  // The one selected folder, for a new window; reports it in the status line.
  Result<std::filesystem::path> selected_folder_new_window_request();

  // -- Per-frame logic (frame_runtime.cpp), in the order the frame runs it
  void run_frame_logic(shell::WindowFrame& frame);
  void apply_frame_theme_and_text_scale(shell::WindowFrame& frame);
  void send_window_title(shell::WindowFrame& frame);
  void dispatch_menu_bar_commands();
  void pass_window_requests_to_shell(shell::WindowFrame& frame);
  void accept_directory_listing_results();
  void record_background_activities(shell::WindowFrame& frame, NativeInstant now);
  // The window icon, tried every frame until it is set once in the process.
  void install_window_icon_once(shell::WindowFrame& frame);

  // -- Drawing (file_view_render.cpp, status_activity.cpp); the views add
  // the commands they raise
  void show_navigation_buttons(std::vector<NativeQuillmereCommand>& raised);
  void show_plain_file_list(std::vector<NativeQuillmereCommand>& raised);
  // The status toast and the background-activity toast over the content area.
  void show_toasts(shell::WindowFrame& frame, const ImVec2& content_min, const ImVec2& content_max);
  // Keys and type-ahead of the frame, before anything is drawn.
  void run_frame_keyboard(shell::WindowFrame& frame);

  // -- The main layout (window_layout.cpp): everything below the top of the
  // window, in a fixed order each frame (keys, drop capture, panes, the
  // window drop, status bar, splitters, toasts).
  void show_contents(shell::WindowFrame& frame, std::vector<NativeQuillmereCommand>& raised);
  // The file workspace: the central file view under the activity bar.
  void show_file_workspace(std::vector<NativeQuillmereCommand>& raised);
  void show_status_bar(std::vector<NativeQuillmereCommand>& raised);
  void paint_background_activity_progress_bar();
  // The cycle of focus regions (F6, Shift+F6) and a region taken directly;
  // each reports the region in the status line.
  void set_focus_region(NativeFocusRegion region);
  void move_focus_region(bool forward);
  // The right-hand pane's body: the details or the preview of the selection.
  void show_side_pane_body(float min_width, float width);

  // -- Files dropped from outside (window_drop.cpp)
  void capture_dropped_files(shell::WindowFrame& frame);
  // Takes the waiting drop when `folder_rect` is under its pointer: copies
  // the files into `folder`. True when it took it.
  bool handle_external_drop_on_folder_rect(const NativeRect& folder_rect, const std::filesystem::path& folder);
  void apply_window_drop();
  // The one place a drop becomes file operations: copies of `paths` into
  // `destination`, queued as one batch; the status line says how many wait.
  Status queue_external_drop_into_folder(const std::vector<std::filesystem::path>& paths,
                                         const std::filesystem::path& destination);

  // -- Navigation pane (navigation_pane_render.cpp)
  void show_navigation_pane_body(float min_width, float width, float splitter_thickness);
  void show_navigation_folder_tree();
  void claim_navigation_pane_focus_from_click();
  void navigation_section_action_feedback(const std::string& title, NativeNavigationSectionMode mode);
  // Makes `root` the tree root and opens `target` inside it.
  Status navigate_in_tree_root(const std::filesystem::path& target, const std::filesystem::path& root);

  // -- Folder tree (navigation_tree.cpp)
  NativeNavigationTreeRowsLoadKey navigation_tree_rows_key() const;
  // The rows for the window as it is: the snapshot when it matches, else
  // built at once (and kept).
  Result<std::vector<FolderTreeRow>> navigation_folder_tree_rows();
  // The drawing's step: a background build when the snapshot is stale.
  void request_background_navigation_tree_rows_load();
  // Frame step: the builds that finished; gives whether a repaint is due.
  bool accept_navigation_tree_rows();
  std::optional<std::filesystem::path> navigation_tree_active_path();
  void request_navigation_tree_scroll_to_path(const std::filesystem::path& path);
  Result<std::optional<std::filesystem::path>> move_navigation_tree_focus(bool down);
  Result<std::optional<std::filesystem::path>> expand_navigation_tree_selection();
  Result<std::optional<std::filesystem::path>> collapse_navigation_tree_selection();
  Result<std::optional<std::filesystem::path>> open_focused_navigation_tree_item();
  Result<std::optional<std::filesystem::path>> expand_or_enter_navigation_tree_selection();
  Result<std::optional<std::filesystem::path>> collapse_or_parent_navigation_tree_selection();
  Result<std::optional<std::filesystem::path>> expand_all_navigation_tree_subfolders();
  std::filesystem::path expand_navigation_tree_to_selection();
  // The tree's keyboard commands, each to its operation above.
  Result<std::optional<std::filesystem::path>> run_navigation_tree_command(const NativeQuillmereCommand& command);
  Result<std::optional<std::filesystem::path>> focus_navigation_tree_by_typeahead_text(std::string_view text,
                                                                                       NativeInstant now);

  // -- Navigation folder actions (navigation_actions.cpp)
  Result<std::string> copy_navigation_folder_as_path(const std::filesystem::path& folder);
  Status add_navigation_folder_to_favorites(const std::filesystem::path& folder);
  void unpin_quick_access_navigation_entry(const std::filesystem::path& folder);
  Result<std::size_t> pin_selected_to_quick_access();
  Result<std::size_t> unpin_selected_from_quick_access();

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
  NativeWindowState window;  // what the shell was told and is to be told
  NativeKeyboardFocusState keyboard_focus;
  NativeBackgroundActivityTracker background_activities;

  // -- Folder contents kept true to the disk
  NativeBackgroundListing listing;
  NativeFolderWatchState folder_watch;
  NativeFolderChangeBacklog folder_changes;  // the watch's changes not merged yet
  NativeFolderRescanJob folder_rescan;  // the periodic rescan's background listing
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
  NativeNavigationTreeState navigation_tree;
  NativeFolderTestCache navigation_folder_tests;  // the section rows' folders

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
