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
//   file_workspace.cpp       the file workspace: the view for the location and mode
//   details_header_row.cpp   the Details header: sort, resize, fit, reorder, chooser
//   details_rows.cpp         the Details rows, virtualised, and their interaction
//   details_columns_actions.cpp the column model's operations on the window
//   file_list_clicks.cpp     clicks every view shares: items and empty space
//   status_activity.cpp      the status bar and the toasts
//   file_view_selection.cpp  the Items view's keyboard moves and type-ahead
//   displayed_entries.cpp    the displayed entries and the hidden-items option
//   git_checkout_excluded_view.cpp the placeholders of a sparse Git checkout
//   location_pages.cpp       the Home, Gallery, Locations and Network lists
//   location_pages_render.cpp drawing those pages
//   tabs.cpp                 the tabs: activate, new, close, reopen, reorder
//   address_bar_actions.cpp  breadcrumbs, the typed address, the drop-down list
//   search_box_actions.cpp   the applied query, the search box's rules and history
//   search_runtime.cpp       the folder search and the index search as background jobs
//   titlebar_tabs.cpp        drawing the title bar: tabs, undo and redo, its controls
//   address_search_row.cpp   drawing the address and search row
//   clipboard_drag_runtime.cpp the desktop's clipboard, drag and drop
//   window_layout.cpp        the main layout: panes, splitters, status bar
//   navigation_pane_render.cpp the navigation pane and its folder tree
//   navigation_tree.cpp      the folder tree's rows and keyboard operations
//   navigation_actions.cpp   pins, favorites and paths of navigation folders
//   side_pane_body.cpp       the preview or details pane's body
//   details_pane_render.cpp  the details pane and the information under the preview
//   preview_pane_render.cpp  the preview pane: text, Markdown, archives, PDF pages
//   preview_pictures_render.cpp the preview pane's pictures, PDF pages and folders
//   expanded_text_preview.cpp the reading mode: a list of names beside a large preview
//   operation_runtime.cpp    the queue's worker, progress, batches, paste conflicts
//   item_jobs.cpp            compress, extract and a rename across volumes on a worker
//   undo_runtime.cpp         undo and redo jobs
//   trash_view.cpp           the Trash location: listing, restore, empty
//   rename_flow.cpp          the inline rename
//   file_commands.cpp        the file commands: new items, copy, cut, paste, delete, archives
//   inline_rename_keys.cpp   the keys the inline rename editor keeps
//   command_surface.cpp      drawing the command bar and its View, Filter and More menus
//   command_surface_keys.cpp the keys the command bar and an open menu keep
//   context_menus.cpp        the right-click menus of the items, the Trash and the navigation pane
//   dialog_openers.cpp       opening the dialogs, ejecting, Escape in a dialog
//   dialog_surfaces.cpp      drawing the open dialogs and acting on their answers
//   modal_dialogs.cpp        the dialog on top and the input it takes before drawing
//   items_views_render.cpp   the views but Details: scroll area, page size, visible rows
//   icon_views_render.cpp    the four icon views' grids and tiles
//   list_view_render.cpp     the List view's rows
//   tile_views_render.cpp    the Tiles and Content views' entries
//   item_icon_visual.cpp     an item's picture: thumbnail, built-in icon or drawing
//   file_view_interaction.cpp what an item's response does; double-click opening; empty space
//   file_view_marquee.cpp    Shift ranges, range drags and the marquee
//   folder_options_state.cpp the View Options dialog: open, apply, cancel
//   system_dialog_surfaces.cpp drawing View Options, Open with, Share, the
//                            server dialogs and About, and their answers
//   system_dialogs.cpp       Open with, Share and the server dialogs: open,
//                            finish, their requests as background jobs
//   update_runtime.cpp       the self-updater: checks, download, install
// A new feature adds its member below, in its group, and its operations in a
// file of its own here; see docs/architecture.md.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "clipboard/finder_pasteboard_plan.h"
#include "native/accessibility/accessibility_bridge.h"
#include "native/address_search/address_bar.h"
#include "native/address_search/address_bar_list.h"
#include "native/address_search/search_box.h"
#include "native/app/window_state.h"
#include "native/app_state/background_activity.h"
#include "native/app_state/git_checkout_excluded_view.h"
#include "native/app_state/instant.h"
#include "native/app_state/keyboard_focus.h"
#include "native/app_state/large_list_memory.h"
#include "native/app_state/native_quillmere_state.h"
#include "native/app_state/status_texts.h"
#include "native/app_state/window_search.h"
#include "native/command_bar/command_bar_items.h"
#include "native/command_bar/command_bar_layout.h"
#include "native/command_bar/command_surface_state.h"
#include "native/commands/command.h"
#include "native/dialogs/command_outcome.h"
#include "native/dialogs/dialog_keyboard.h"
#include "native/dialogs/file_operation_dialogs.h"
#include "native/dialogs/operation_progress_summary.h"
#include "native/dialogs/system_dialogs.h"
#include "native/dialogs/window_dialogs.h"
#include "native/file_list/default_application_launch.h"
#include "native/file_list/details_row_geometry.h"
#include "native/file_list/displayed_entries.h"
#include "native/file_list/entry_list.h"
#include "native/file_list/file_item_interaction_state.h"
#include "native/file_list/file_item_response.h"
#include "native/file_list/file_view_settings.h"
#include "native/file_list/item_picture_rules.h"
#include "native/file_list/item_picture_state.h"
#include "native/file_list/items_view_state.h"
#include "native/file_list/keyboard_selection.h"
#include "native/file_list/listing/background_listing.h"
#include "native/file_list/listing/folder_change_backlog.h"
#include "native/file_list/listing/folder_rescan_job.h"
#include "native/file_list/listing/folder_watch_state.h"
#include "native/file_list/marquee_selection.h"
#include "native/file_list/row_icons.h"
#include "native/file_list/typeahead_search_job.h"
#include "native/file_list/view_geometry.h"
#include "native/file_list_locations/location_pages_state.h"
#include "native/file_list_locations/volume_roots.h"
#include "native/file_operations/file_operation_runtime.h"
#include "native/file_operations/inline_rename.h"
#include "native/file_operations/trash_entries.h"
#include "native/file_operations/undo_job.h"
#include "native/folder_options/folder_options_values.h"
#include "native/icon_textures/icon_texture_caches.h"
#include "native/layout/window_layout.h"
#include "native/navigation/details_columns.h"
#include "native/navigation/location_kind.h"
#include "native/navigation/navigation_pane_state.h"
#include "native/navigation/navigation_rules.h"
#include "native/navigation/stored_folder_lists.h"
#include "native/navigation/tab.h"
#include "native/navigation_pane/navigation_section_entries.h"
#include "native/navigation_pane/navigation_tree_state.h"
#include "native/preview_details/details_pane_view.h"
#include "native/preview_details/folder_info/folder_details_loader.h"
#include "native/preview_details/preview_pane_state.h"
#include "native/preview_details/right_pane_state.h"
#include "native/preview_details/selected_entry_lookup.h"
#include "native/preview_details/window_thumbnails.h"
#include "native/shortcuts_drag/clipboard_drag_state.h"
#include "native/status_bar/selection_summary.h"
#include "native/status_bar/status_bar_link.h"
#include "native/status_bar/status_bar_texts.h"
#include "native/theme/accessibility_display_observer.h"
#include "native/theme/desktop_color_scheme_state.h"
#include "native/theme/theme_state.h"
#include "native/update/update_runtime.h"
#include "native/update/update_state.h"
#include "platform/settings_store.h"
#include "shell/window_shell.h"

struct ImVec2;

namespace quillmere::native {

// The top of the window (the title bar with the tabs, the address and search
// row and the line under them), in points at 100 % with the address and
// search controls on the command bar's line: the window's content starts
// below. native_top_panel_height_for gives it at a scale and with the
// command row on 1 to 3 lines.
inline constexpr float native_top_panel_height = 80;
// Between the command bar's line and the address and search controls' own.
inline constexpr float native_command_row_gap = 4;
float native_top_panel_height_for(float scale, int command_row_lines);
// The menu bar's row, added above the command bar while it shows.
inline constexpr float native_menu_bar_row_height = 26;

enum class NativeTabCloseOutcome : std::uint8_t { WindowStaysOpen, WindowMustClose };

// Puts a text on the clipboard; the window's writes through the frame.
using NativeClipboardTextWriter = std::function<Status(const std::string&)>;

class NativeQuillmereApp final : public shell::WindowApp {
 public:
  NativeQuillmereApp(NativeQuillmereState state, NativeInstant start);
  // Cancels a running file operation and waits a few seconds for its
  // rollback, so that closing the window leaves no half-made destination.
  ~NativeQuillmereApp() override;

  // -- Window-shell callbacks
  void raw_input(shell::WindowFrame& frame, shell::InputEvent& event) override;
  void frame_logic(shell::WindowFrame& frame) override;
  void draw(shell::WindowFrame& frame) override;
  // The window's title, language and keyboard focus for the accessibility bus.
  NativeAccessibleWindowFacts accessible_window_facts() const;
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
  // What a shortcut points at (any other path as it is), its share matched
  // against GIO's last answer rather than asking GIO in the frame.
  Result<std::filesystem::path> resolve_shortcut_target(const std::filesystem::path& path);
  void sync_active_tab_to_current_location();
  void sync_address_bar_to_current_path();
  void sync_address_bar_to_location();
  // By the folder options' start location, when neither a start folder nor a
  // location word was given.
  Status restore_recent_folder_start_location_if_allowed(bool initial_path_is_default);

  // -- Background listing and folder watch (folder_watch_runtime.cpp)
  // With `names_first`, the folder's quick listing comes ahead of its details
  // (a navigation showed only its first part).
  void start_background_directory_entries_load(const std::filesystem::path& folder, bool names_first = false);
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
  // Brings the selection, its lookup and the sums of its sizes up to date
  // after a merge of the watch's changes (the entries had `generation_before`).
  void follow_merge_in_selection(const NativeFolderMergeDelta& delta, std::uint64_t generation_before);
  void run_periodic_rescans(NativeInstant now);
  void accept_folder_rescan_result();
  // GIO's answer about its network shares, merged into Network when it
  // changed them; true while a read is under way.
  bool take_gio_network_roots(NativeInstant now);
  // An error of reading the shown folder again. When the folder itself is
  // gone the window goes to its nearest folder that exists and says so
  // (leave_vanished_current_folder), and there is no error; otherwise it is
  // the error as it came. The report puts it in the error line.
  std::optional<IoError> handle_current_folder_read_error(const IoError& error);
  void report_current_folder_read_error(const IoError& error);
  // The shown folder was deleted or moved away: the window shows the nearest
  // of its parents that exists, with a status text naming both; the gone
  // folder is no place to go back to, and the folder tree reads its folders
  // again. False when the folder is there (or no parent is).
  bool leave_vanished_current_folder();

  // -- Keys and commands (keyboard.cpp, command_dispatch.cpp)
  // Turns the frame's keys into at most one command, or into a type-ahead
  // text for the Items view or the folder tree; takes the events it used out
  // of the list, so that no widget drawn after sees them.
  std::optional<NativeQuillmereCommand> handle_keyboard_shortcuts_with_context(
      shell::InputEventList& events, const NativeKeyboardInputContext& context,
      std::vector<std::string>& file_list_typeahead, std::optional<std::string>& navigation_tree_typeahead);
  // The one match over the commands, then what every command does after it
  // (the cached search results dropped, a status toast for some).
  Result<NativeCommandOutcome> perform_command(const NativeQuillmereCommand& command);
  Result<NativeCommandOutcome> perform_command_without_search_invalidation(const NativeQuillmereCommand& command);
  // Every command of the keys, the menu bar, the toolbar and the views:
  // performs it, carries out its outcome and shows any error in the error line.
  void handle_ui_command(const NativeQuillmereCommand& command);
  // The status line raised as the toast, now; nothing without a status line.
  void show_current_status_toast();
  // Whether the command still answers "command is not available yet" here
  // (docs/commands.md); a test keeps this and the dispatch in step.
  bool command_waits_for_feature(const NativeQuillmereCommand& command) const;
  // Whether a menu row of the command may be drawn enabled: its feature is
  // here and this system can do it.
  bool command_can_act(const NativeQuillmereCommand& command) const;

  // -- Connections (connection_rows.cpp)
  // A volume of Locations or a share of Network, as the pages list them.
  bool is_listed_connection(const std::filesystem::path& path) const;
  // The first selected item that is a connection, not an item: a listed
  // volume or share, else a mount's top folder (operations/mount_roots.h),
  // asked of the disk only for a selection of at most `asked_of_the_disk`.
  std::optional<std::filesystem::path> selected_connection(
      std::size_t asked_of_the_disk = std::numeric_limits<std::size_t>::max()) const;
  // A listed one, or a mount's top folder.
  bool is_connection(const std::filesystem::path& path) const;
  bool single_network_share_selected() const;
  // For the commands that take items away: InvalidInput naming the
  // connection (the first selected one), also in the status and the error line.
  Status refuse_connection(const std::filesystem::path& connection);
  Status ensure_selection_has_no_connection();

  // -- Dialogs (dialog_openers.cpp, dialog_surfaces.cpp)
  // The flags of the command lists, from the window as it is now.
  NativeContextMenuState context_menu_state() const;
  // Whether every selected path is pinned to Quick access (none selected: no).
  bool selected_paths_are_quick_access_pinned() const;
  // The compatibility context menu and the compression formats list, at a
  // position (a context-menu row at the pointer) or centred.
  void begin_show_more_options(std::optional<std::pair<std::int32_t, std::int32_t>> position = std::nullopt);
  void begin_compression_options(std::optional<std::pair<std::int32_t, std::int32_t>> position = std::nullopt);
  // A context-menu row's command: the two lists open at the pointer when it
  // is known; every other command goes to handle_ui_command.
  void handle_context_menu_command(const NativeQuillmereCommand& command,
                                   std::optional<std::pair<float, float>> pointer);
  // The one selected volume of Locations, ejected by `eject`; a refusal
  // keeps it listed and the error is the tool's message.
  // Starts the eject of the selected Locations volume on a background job;
  // `eject` runs there. Fails at once only when nothing ejectable is selected
  // or an eject is still under way.
  Status eject_selected_drive_with(std::function<Status(const std::filesystem::path&)> eject);
  Status eject_selected_drive();
  // The frame's step: the eject's result once it came (the volume leaves the
  // lists, or the refusal goes to the error line); true while it still runs.
  bool take_volume_eject_result();
  Status open_properties_for_selection();
  void begin_shortcut_error_dialog(const std::filesystem::path& path, const IoError& error);
  // Escape in the dialogs: true while a modal dialog is open (no other
  // shortcut runs then); an Escape press closes the first of those that
  // close on it.
  bool take_dialog_keyboard(shell::InputEventList& events);
  // Whether a modal dialog is open, which keeps the keyboard.
  bool dialog_keeps_keyboard() const;
  // Draws every open dialog in the frame's order and acts on its answers.
  void show_dialogs(shell::WindowFrame& frame);

  // -- Modal dialogs (modal_dialogs.cpp)
  bool dialog_is_open(NativeDialogKind kind) const;
  // The modal dialog in front (the last open one in the drawing order).
  std::optional<NativeDialogKind> top_modal_dialog() const;
  // Before anything is drawn: with a modal dialog open, its dialog key goes
  // to its focus, Escape stays for take_dialog_keyboard and every other key
  // and typed text is dropped; a text field behind gives up the keyboard.
  void take_modal_dialog_input_before_drawing(shell::InputEventList& events);

  // -- View Options (folder_options_state.cpp)
  void open_folder_options_dialog();
  // The dialog's values become the window's; the dialog stays open.
  Status apply_folder_options_dialog();
  void cancel_folder_options_dialog();
  Status clear_icon_cache();

  // -- The system dialogs on the window (system_dialog_surfaces.cpp), each
  // drawn in its place of the frame's order and finished right after it
  void show_folder_options_window();
  void show_open_with_and_share_windows();
  void show_network_windows();
  void show_about_window(shell::WindowFrame& frame);

  // -- Open with, Share and the network servers (system_dialogs.cpp)
  Status begin_open_with_for_selection();
  void finish_open_with_dialog(bool open, bool cancel);
  Status begin_share_for_selection();
  void finish_share_dialog(bool email, bool share, bool cancel);
  void open_map_network_drive_dialog();
  void open_disconnect_network_drive_dialog();
  // Each finish fails only without its dialog; what the user sees of a
  // failure is in the dialogs and the status line.
  Status finish_map_network_drive_dialog();
  void cancel_map_network_drive_dialog();
  Status finish_network_credential_dialog();
  void cancel_network_credential_dialog();
  Status finish_disconnect_network_drive_dialog();
  void cancel_disconnect_network_drive_dialog();
  void finish_network_error_dialog(bool try_again);
  void report_network_connect_failure(const std::string& target, const IoError& error);
  void cancel_system_request(NativeSystemRequestKind kind);
  // The frame's step: the waiting request's result, once it came; true
  // while it still runs.
  bool take_system_request_result();
  // Escape in Open with, Share, Connect to Server and Disconnect.
  bool take_system_dialog_keyboard(shell::InputEventList& events);
  bool system_dialog_keeps_keyboard() const;

  // -- The self-updater (update_runtime.cpp)
  void maybe_start_update_check(NativeInstant now);
  void start_manual_update_check();
  void start_update_download();
  // The build has an update host and a key to check updates with.
  bool update_install_possible() const;
  // The frame's step: the update threads' messages; true when one came.
  bool accept_update_messages();
  void install_staged_update(const std::filesystem::path& bundle, const std::filesystem::path& workdir,
                             const NativeUpdateManifest& manifest);

  // -- View settings (file_view_state.cpp)
  // The mode, reported in the status line and a toast; remembered for the
  // current folder, or as the one mode of every folder when that is set.
  void set_file_view_mode(NativeFileViewMode mode);
  // One step along Details, List, Small, Medium, Large, Extra large icons.
  void step_file_view_size(bool larger);
  // The mode of the folder just entered: the global one, else its own
  // (by whether it is application-like, when the caller knows).
  void apply_resolved_view_mode_for_current_folder(std::optional<bool> application_folder = std::nullopt);
  // The same column again flips the direction; another starts ascending.
  void set_sort_key(NativeSortKey key);
  // The grouping, reported even when it is already the one asked for.
  void set_group_key(NativeGroupKey key);
  void set_show_file_name_extensions(bool show);
  // "{count} {noun}": "1 item", "0 items".
  std::string visible_item_count_label(std::size_t count) const;

  // -- Details columns (details_columns_actions.cpp)
  // The columns the Details view shows here, left to right (Location in the
  // Trash and in a folder search).
  std::vector<NativeDetailsColumnKey> visible_details_columns() const;
  float details_column_fit_width_for_entries(NativeDetailsColumnKey key, NativeEntryList entries) const;
  // What the Location column's folders are shown below: the current folder
  // in a folder (its search), none elsewhere (the whole folder path).
  std::filesystem::path location_column_base_folder() const;
  Result<float> details_column_fit_width_for_current_entries(NativeDetailsColumnKey key);
  // Fits one column, or the four main ones, to the displayed entries.
  Status auto_fit_details_column(NativeDetailsColumnKey key);
  Status auto_fit_details_columns();
  void move_details_column_left(NativeDetailsColumnKey key);
  void move_details_column_right(NativeDetailsColumnKey key);
  void start_details_column_drag(NativeDetailsColumnKey key);
  // Whether the dragged column moved to the target's place; ends the drag.
  bool drop_details_column_drag_on(NativeDetailsColumnKey target);
  void set_details_column_visible(NativeDetailsColumnKey key, bool visible);

  // -- Selection and focus regions (file_view_selection.cpp)
  // Selects every displayed entry; the number selected.
  Result<std::size_t> select_all_displayed_entries();
  // The selection for a command that hands files on ("copy path").
  Result<std::vector<std::filesystem::path>> selected_real_paths_for_file_payload(std::string_view command_name) const;

  // -- Tabs (tabs.cpp). Activation saves the location being left into its
  // tab and moves the window to the tab's; one that fails changes nothing.
  Status activate_tab(std::uint64_t id);
  void open_new_tab();
  // With one tab left the window must close instead; nothing else changes.
  Result<NativeTabCloseOutcome> close_tab(std::uint64_t id);
  Status restore_closed_tab();
  Status activate_next_tab();
  Status activate_previous_tab();
  Status activate_tab_number(std::size_t number);
  void start_tab_drag(std::uint64_t id);
  // Whether a tab moved: the dragged tab lands just before the target.
  bool drop_tab_drag_on(std::uint64_t target);
  Status open_selected_folder_in_new_tab();
  // The folder for a new window; the status line says so.
  Result<std::filesystem::path> selected_folder_new_window_request();

  // -- The address bar (address_bar_actions.cpp)
  std::vector<BreadcrumbSegment> current_breadcrumb_segments() const;
  void start_address_editing();
  // Back to breadcrumbs with the current folder's text, without a message.
  void cancel_address_editing();
  void expand_address_breadcrumb_path();
  // The typed folder, opened with history; a failure leaves the bar as it was.
  Status submit_address_path(std::string_view typed);
  // The frame's end of editing: Enter submits (a failure shows its error and
  // cancels), losing focus otherwise cancels unless the list is open.
  void finish_address_bar_edit(bool lost_focus, bool enter_pressed);
  // The current location's segment copies its path; any other opens its folder.
  void click_breadcrumb_segment(const BreadcrumbSegment& segment, const NativeClipboardTextWriter& write_clipboard,
                                NativeInstant now);
  void show_address_bar_list();
  // Built afresh from the folder, the history, the favorites and the pins.
  std::vector<NativeAddressBarListItem> address_bar_list_items() const;
  std::optional<NativeAddressBarListItem> move_address_bar_list_selection(bool down);
  Status open_selected_address_bar_list_item();
  Status open_address_bar_list_item(const NativeAddressBarListItem& item);
  // While the list is open: Down, Up or Enter without Control, taken from
  // the frame's events; true when one was.
  bool take_address_bar_list_keys(shell::InputEventList& events);

  // -- The search box (search_box_actions.cpp)
  // The status text of nothing selected: the result count while a query is
  // in force, else the location's count; the displayed entries' error.
  Result<std::string> empty_selection_summary();
  // The one way a query is applied: stored, copied into the box, the
  // selection cleared, the count in the status line.
  Status set_search_query(std::string query);
  // The status line for the applied query, given the displayed count.
  Result<std::string> search_query_status_text(std::size_t count);
  void focus_search_box();
  void clear_search_history();
  // The rules once the box is drawn: Escape and emptying clear the query,
  // Enter applies and records it.
  void apply_search_box_frame(const NativeSearchBoxFrame& frame);
  // The rules once the recent-searches list is drawn (or not: no output).
  void apply_search_history_list_frame(const NativeSearchBoxFrame& frame,
                                       const std::optional<NativeSearchHistoryListOutput>& list);

  // -- The search of a folder (search_runtime.cpp)
  // The walk and the index search the window wants now: a folder location
  // with an applied query that is not blank.
  std::optional<NativeSearchResultsKey> wanted_folder_search_key() const;
  std::optional<NativeSpotlightSearchKey> wanted_spotlight_search_key() const;
  // Starts the wanted searches that are not running or held yet.
  void request_search_jobs(NativeInstant now);
  // The frame's step: takes their results; on a first outcome the status
  // line shows the count of the displayed entries.
  void run_search_jobs(shell::WindowFrame& frame, NativeInstant now);
  // The results are worked out again (the walk at once, the index search no
  // sooner than a second after its last start).
  void invalidate_search_results();

  // -- Top of the window (titlebar_tabs.cpp, address_search_row.cpp): drawn
  // before the keys are read; their buttons add the commands they raise.
  // The one entry point of the top of the window: a window of its own along
  // the top of the viewport, exactly native_top_panel_height high, and
  // native_menu_bar_row_height more while the menu bar shows (its lists lie
  // over what is below); gives that height.
  float show_top_panel(shell::WindowFrame& frame, std::vector<NativeQuillmereCommand>& raised);
  // While the address bar's list is open: Down, Up and Enter go to it.
  void take_address_bar_list_keys_before_drawing(shell::WindowFrame& frame);
  void show_tab_bar(shell::WindowFrame& frame, std::vector<NativeQuillmereCommand>& raised);
  // Gives the address bar's and the search box's widths.
  // `search_wrapped`: the search box goes on a line of its own below.
  std::pair<float, float> show_command_bar_address_search_controls(shell::WindowFrame& frame, float row_width,
                                                                   float right_edge, bool search_wrapped,
                                                                   std::vector<NativeQuillmereCommand>& raised);
  void show_breadcrumb_address_bar(shell::WindowFrame& frame, float width);
  void show_editable_address_bar(float width);
  void show_address_bar_list_panel(ImVec2 origin, float list_width);
  void show_search_box_with_history(shell::InputEventList& events, float width);
  // -- The desktop's clipboard (clipboard_drag_runtime.cpp)
  // The outcome step of Copy and Cut: the plan's files on the desktop's
  // clipboard; the count seen afterwards keeps the window's clipboard in
  // charge until another program writes there.
  Status write_finder_pasteboard_plan(const FinderPasteboardPlan& plan);
  // Paste into a folder: when another program changed the desktop's
  // clipboard, its files first (a reading that a later frame takes), then
  // the window's clipboard handed to the file operations.
  Status paste_clipboard_into_folder(const std::filesystem::path& folder, bool into_navigation_folder);
  Status paste_clipboard_into_navigation_folder(const std::filesystem::path& folder);
  Status hand_clipboard_paste_to_file_operations(const std::filesystem::path& folder, bool into_navigation_folder);
  // Where every paste and drop leaves this feature: the file operations'
  // entry (clipboard_drag.transfer_hand_off).
  Status hand_file_transfer_to_operations(const NativeFileTransferRequest& request);
  // The frame step: a finished reading of the desktop's clipboard.
  void take_pasteboard_reading(shell::WindowFrame& frame);
  // The X11 clipboard of the window's display; none when it cannot be opened.
  void open_system_pasteboard();

  // -- Drag and drop (clipboard_drag_runtime.cpp)
  Result<DragDropPayload> begin_drag_for_selection(DropEffect effect);
  Result<FinderExternalDragRequest> prepare_finder_external_drag_for_selection(DropEffect effect);
  // Puts the request's items on the desktop's clipboard as a Copy (no drag
  // can leave the window here): true.
  Result<bool> execute_finder_external_drag(const FinderExternalDragRequest& request);
  void handle_finder_external_drag(const FinderExternalDragRequest& request);
  // The common drop: nothing for a folder dropped onto itself, else the
  // items handed to the file operations.
  Status drop_drag_payload_on_folder(const std::filesystem::path& folder, DragDropPayload payload);
  // Folder targets: a rectangle the window's drag is released over (rows of
  // the navigation pane and the folder tree), the item just drawn, and files
  // from another program dropped inside a rectangle.
  void handle_internal_drag_drop_on_folder_rect(const ImVec2& min, const ImVec2& max,
                                                const std::filesystem::path& folder);
  void handle_internal_drag_drop_on_folder_response(const std::filesystem::path& folder);
  void handle_external_drop_on_folder_rect(const ImVec2& min, const ImVec2& max, const std::filesystem::path& folder);
  // The drop-target look over a file row or item (`min`..`max`, grown by 2):
  // while the window's drag is held over a folder that takes it, or files
  // from another program hover the row.
  void paint_internal_drag_drop_target_feedback(ImDrawList& draw, const ImVec2& min, const ImVec2& max, bool hovered,
                                                bool accepts);
  // The fill and outline of a navigation or folder-tree row while files from
  // another program hover it.
  void paint_outside_drag_navigation_row_feedback(ImDrawList& draw, const ImVec2& min, const ImVec2& max);
  // A folder row of the navigation pane or the tree: marked while files from
  // another program hover it, the window's drag released over it, and files
  // from another program dropped onto it.
  void take_drops_on_folder_row(const ImVec2& min, const ImVec2& max, const std::filesystem::path& folder);
  // For the file view's item just drawn: it starts a drag of the selection
  // and, for a folder, takes drops.
  void show_file_view_item_drag_and_drop(const FileEntry& entry);
  // The two halves: the drag carried from the item just drawn (the
  // selection, or this item alone), and the drops a folder item takes.
  void carry_file_view_item_drag(const FileEntry& entry);
  void take_drops_on_file_view_item(const FileEntry& entry);
  // Frame steps of the drawing: the files dropped in this frame's events
  // (before the views), then what no folder took and a drag that has left
  // the window (after them).
  void take_frame_dropped_files(const shell::InputEventList& events);
  void finish_frame_external_drop();
  // The window's drag while it runs: carried inside the window, else the
  // one carried to other programs; none while nothing is dragged.
  std::optional<NativeActiveDrag> active_drag() const;
  // The label beside the pointer while the window's drag is carried inside
  // the content area ("Dragging 3 items to move."), kept inside it.
  void paint_window_drag_label(const ImVec2& content_min, const ImVec2& content_max);
  // A drag of the window's items outside the window (drag_out_runtime.cpp):
  // handed to the desktop's drag and drop when it crosses the edge (the
  // clipboard where that cannot start), carried on by the window again when
  // it comes back, and its end taken at the start of each frame.
  void hand_drag_leaving_window_to_other_apps(shell::WindowFrame& frame, const ImVec2& window_min,
                                              const ImVec2& window_max);
  bool start_drag_out(shell::WindowFrame& frame, const DragDropPayload& payload);
  void carry_returned_drag();
  void take_drag_out_end(shell::WindowFrame& frame);
  void hand_drag_out_to_clipboard(const FinderExternalDragRequest& request);

  // -- Per-frame logic (frame_runtime.cpp), in the order the frame runs it
  void run_frame_logic(shell::WindowFrame& frame);
  void apply_frame_theme_and_text_scale(shell::WindowFrame& frame);
  void send_window_title(shell::WindowFrame& frame);
  void dispatch_menu_bar_commands();
  void pass_window_requests_to_shell(shell::WindowFrame& frame);
  void accept_directory_listing_results();
  void take_quick_listing_rest(NativeDirectoryEntriesLoadResult result);
  void record_background_activities(shell::WindowFrame& frame, NativeInstant now);
  // The window icon, tried every frame until it is set once in the process.
  void install_window_icon_once(shell::WindowFrame& frame);
  // Holds the work the first frame does not need until that frame is on
  // screen (NativeWindowState::holding_work_for_first_frame); then starts it.
  void hold_work_for_first_frame();
  void start_work_held_for_first_frame();

  // -- File operations (operation_runtime.cpp)
  // Joins the completion to the batch (while entries are open) and starts
  // the next waiting operation unless something runs.
  Status continue_pending_file_operation_with_completion(std::optional<NativeFileOperationCompletion> completion);
  // Once a frame: the newest progress and, when it came, the worker's result.
  void drain_background_file_operation_events();
  void finish_background_file_operation(Result<FileOperationOutcome> result);
  // The progress dialog's model; none in the first 200 ms of an operation
  // that is not shown at once.
  std::optional<NativeOperationProgressSummary> operation_progress_summary(NativeInstant now) const;
  void join_file_operation_batch(NativeFileOperationCompletion completion);
  void record_file_operation_batch_undo(NativeFileOperationBatch batch);
  // Asks the running operation to stop and cancels every pending entry; how
  // many that is.
  Result<std::uint64_t> request_background_file_operation_cancel();
  void begin_file_operation_error_dialog(NativeFileOperationErrorAction action, const std::filesystem::path& path,
                                         const IoError& error);
  void begin_clipboard_file_operation_error_dialog(const IoError& error);
  // A dialog is open that holds the queue back.
  bool modal_dialog_holds_file_operations() const;
  // Whether an operation, an item job or an undo job runs now.
  bool file_work_is_running() const;
  // The frame loop's file-operation step: progress and results of the
  // workers, then the next queued operation unless a dialog holds the queue.
  void run_file_operation_workers(shell::WindowFrame& frame);
  // That step, the end of an undo job and a click-to-rename that is due, as
  // the frame loop runs them (for tests and benchmarks of the runtime alone).
  void run_file_operation_frame_steps(shell::WindowFrame& frame, NativeInstant now);
  // Everything a finished change of files makes stale; the folder is listed
  // again with the status line kept.
  void refresh_after_file_change();

  // -- Paste and drop conflicts (operation_runtime.cpp)
  Status begin_paste_conflict();
  Status begin_paste_conflict_for_destination(const std::filesystem::path& destination);
  Status begin_drop_conflict(const DragDropPayload& payload, const std::filesystem::path& destination);
  Result<NativePasteConflictResolution> resolve_current_paste_conflict(PasteConflictChoice choice);
  Status resolve_pending_paste_conflict(PasteConflictChoice choice);
  void cancel_pending_paste_conflict();

  // -- Compress, extract, rename across volumes (item_jobs.cpp)
  Status compress_selected_to(ArchiveFormat format);
  Status extract_selected_archive();
  // A rename whose new name lies on another volume: the copy runs on a
  // worker; a failure reopens the editor with `text`.
  Status start_rename_across_volumes(const std::filesystem::path& source, const std::filesystem::path& destination,
                                     std::string text);
  void drain_background_item_job();

  // -- Undo and redo (undo_runtime.cpp)
  Status start_undo(bool redo);
  // The frame step: the job's result, or its loss.
  void take_undo_job_result(NativeInstant now);
  bool undo_is_possible(bool redo) const;

  // -- The Trash (trash_view.cpp)
  void navigate_trash();
  NativeTrashEntriesSnapshot build_trash_entries_snapshot() const;
  // The top folders whose trashes the Trash lists: This PC's volumes and the
  // mounted ones.
  std::vector<std::filesystem::path> trash_volume_tops() const;
  const NativeTrashEntriesSnapshot& current_trash_entries_snapshot();
  void refresh_trash_entries_snapshot();
  Result<std::vector<FileEntry>> trash_displayed_entries();
  // The same list kept with its generation, for the view's cache.
  Result<const NativeFolderEntries*> trash_displayed_folder_entries();
  // The frame step: while the Trash is shown its folders are watched, and a
  // change there drops the snapshot. True when it did.
  bool keep_trash_watch_current();
  // The applied search query, trimmed: what narrows the Trash.
  std::string_view trash_search_text() const;
  Status restore_from_trash(std::vector<std::filesystem::path> paths);
  // The one error dialog of the items a restore refused, each with its path.
  void begin_trash_restore_error_dialog(std::span<const std::pair<std::filesystem::path, IoError>> refused);
  Status restore_selected_from_trash();
  Status restore_all_from_trash();
  bool can_restore_selected_from_trash();
  void begin_empty_trash();
  void show_trash_title_row(std::vector<NativeQuillmereCommand>& raised);
  // The title row, then the access message, the entries or the empty text.
  void show_trash_workspace(std::vector<NativeQuillmereCommand>& raised);

  // -- The inline rename (rename_flow.cpp)
  Status begin_rename_selected();
  Result<std::filesystem::path> commit_active_rename(std::string text);
  Result<std::filesystem::path> commit_active_rename_from_editor_enter();
  void cancel_active_rename();
  Status finish_active_rename_for_click_away();
  // The rename editor's frame: Enter without Control, or focus lost, commits.
  void handle_inline_rename_editor_response(shell::InputEventList& events, bool editor_lost_focus);
  // After a rename moved the item: the undo entry (joined to the entry that
  // created the item, when it is the newest), the status line and the toast.
  void complete_rename(const std::filesystem::path& old_path, const std::filesystem::path& new_path);
  // The frame step of a click on the only selected item.
  void take_pending_rename_click(shell::WindowFrame& frame, NativeInstant now);
  // A click on an item in the file view: a single click on the item that was
  // already the only one selected opens the editor 350 ms later; a double
  // click drops that.
  void note_item_click_for_rename(const std::filesystem::path& path, bool was_only_selected, bool double_click,
                                  NativeInstant now);
  // The name field, drawn by the file view where it draws the item's name;
  // false (nothing drawn) for every item but the one being renamed. Losing
  // the keyboard commits, as a click elsewhere does.
  bool show_inline_rename_field(const std::filesystem::path& path, float width = -1);

  // -- The file commands (file_commands.cpp)
  Status create_new_folder_command();
  Status create_new_text_document_command();
  Status create_shortcut_command();
  // Copy (Copy) and Cut (Move): the selection becomes the window's
  // clipboard; the plan is what the system pasteboard is to receive.
  Result<FinderPasteboardPlan> copy_selection_to_clipboard(DropEffect effect);
  Status paste_into_current_folder();
  // Queues the window's clipboard into `folder`: a name clash opens the
  // conflict, a failed move the error dialog.
  Status paste_into_folder(const std::filesystem::path& folder);
  // The file operations' side of a paste or drop handed on by the clipboard.
  Status run_file_transfer(const NativeFileTransferRequest& request);
  Status begin_delete_confirmation(bool permanent);
  Status confirm_pending_delete();
  void cancel_pending_delete();
  // CancelLatestPending's part: a paste conflict, the running operation,
  // then the folder state's pending entry, cut or selection.
  Status cancel_latest_pending_file_work();
  std::optional<std::string> clipboard_copy_toast_message_for_paths(
      const std::vector<std::filesystem::path>& paths) const;

  // -- The inline rename editor's keys (inline_rename_keys.cpp)
  // While the editor is open it keeps the keyboard: Escape cancels the
  // rename, Enter commits it; true when it was open, and the frame's keys
  // are then no shortcuts.
  bool take_file_operation_dialog_keys(shell::InputEventList& events);

  // -- The command bar (command_surface.cpp)
  // The six flags of the bar and its More menu, from the window as it is.
  NativeCommandBarAvailability command_bar_availability();
  // How the bar and the address and search controls share a row this wide.
  NativeCommandRowLayout command_row_layout(float row_width);
  // The bar, then the address and search controls in the rest of its row
  // or on a line below it, as the layout says; gives their widths.
  std::pair<float, float> show_command_bar(shell::WindowFrame& frame, float right_edge,
                                           const NativeCommandRowLayout& layout,
                                           std::vector<NativeQuillmereCommand>& raised);
  void show_command_bar_view_menu(std::vector<NativeQuillmereCommand>& raised);
  void show_command_bar_filter_menu();
  void show_command_bar_more_menu(const NativeCommandBarAvailability& flags,
                                  std::vector<NativeQuillmereCommand>& raised);
  // The View menu's boxes that show closed navigation sections again.
  void show_navigation_section_visibility_options();

  // -- The keys of the command bar and of an open menu (command_surface_keys.cpp)
  // Before anything is drawn: an open menu keeps its keys (arrows, Home,
  // End, Tab, Enter, Space) and the typed text behind it; the bar takes a
  // pending focus request and, while one of its buttons holds the keyboard,
  // the same keys. Nothing behind them acts on those keys.
  void take_command_surface_keys_before_drawing(shell::InputEventList& events);
  // Whether a text field has the keyboard now (the address field, the search
  // box, the rename editor).
  bool text_field_has_keyboard() const;

  // -- The menu bar (menu_bar.cpp)
  // Before anything is drawn: Alt, F10 and an open menu's Left, Right and
  // Escape (menu_bar_keys.h); the keys it holds reach nothing behind it.
  void take_menu_bar_keys_before_drawing(shell::InputEventList& events);
  // While shown, the bar's row in the top panel at the cursor and its open
  // menu; a picked item goes to the menu command queue by its tag.
  void show_menu_bar(shell::WindowFrame& frame);

  // -- Context menus (context_menus.cpp)
  // The items area's menu: opened by a secondary click there (the view has
  // made the item under the pointer the selection), or from the keyboard at
  // `keyboard_at` on its first enabled row; drawn while it is open; the
  // Trash's own menu in the Trash.
  void show_context_menu_for_response(bool secondary_clicked, std::vector<NativeQuillmereCommand>& raised,
                                      std::optional<ImVec2> keyboard_at = std::nullopt);
  // Shift+F10 or the Menu key: asks for the menu of the focused region's
  // item (keyboard_context_menu.h). In the items view the focused item
  // becomes the selection when it is not in it, as a secondary click on it
  // would make it; without one, the selection's menu, or empty space's.
  void request_keyboard_context_menu();
  // Called by a view for each item it draws: where the menu asked for opens.
  void note_keyboard_context_menu_item(const std::filesystem::path& item, ImVec2 min, ImVec2 max);
  // The same menu for the items area between `view_min` and `view_max`: it
  // opens when the secondary button is let go over it.
  void show_items_area_context_menu(const ImVec2& view_min, const ImVec2& view_max,
                                    std::vector<NativeQuillmereCommand>& raised);
  void show_trash_context_menu(const NativeOpenContextMenuFlags& flags, std::vector<NativeQuillmereCommand>& raised);
  // Attached to the row just drawn: the folder menu of a navigation-pane or
  // tree folder, and the menu of a Quick access entry; they act on `folder`.
  // A folder tree row (`tree_row`) opens its menu when the keyboard asked
  // for that folder's.
  void show_folder_navigation_context_menu_for_response(const std::filesystem::path& folder, bool tree_row = false);
  void show_quick_access_navigation_context_menu_for_response(const std::filesystem::path& folder);
  // A pick of a folder menu: the folder actions, errors to the error line by the caller.
  Status run_navigation_folder_menu_command(const NativeQuillmereCommand& command, const std::filesystem::path& folder);
  std::optional<NativeIconTexture> context_menu_list_icon_texture_for_item(const NativeContextMenuVisualItem& item);
  NativeOpenContextMenuFlags open_context_menu_flags();

  // -- The file workspace (file_workspace.cpp): the view for the location
  // and the view mode; the views add the commands they raise.
  void show_details_workspace(std::vector<NativeQuillmereCommand>& raised, float bottom_gap);
  // A folder's (or Home's) items in the view mode's view.
  void show_items_in_view_mode(std::vector<NativeQuillmereCommand>& raised, float bottom_gap);
  // 8.5 points above the status bar while it shows, else 0.
  float file_workspace_bottom_gap() const;
  // Centred in what is left; the space around it is the Items view's empty space.
  void show_empty_folder_content_message(const std::string& message);

  // -- The Details header (details_header_row.cpp)
  // The header over a rows area `visible_width` wide, its cells moved left
  // by the rows' sideways scroll.
  void show_details_header_row(const std::vector<NativeDetailsColumnKey>& columns, float visible_width, float scroll_x);
  // The column-header menu of `key`, opened when `secondary_clicked`; drawn
  // while open (within the column's ID scope).
  void show_details_column_context_menu_for_response(bool secondary_clicked, NativeDetailsColumnKey key);

  // -- The Details rows (details_rows.cpp)
  struct DetailsRowFrame;
  // Every row, in groups, or the empty-folder message.
  void show_file_list_rows(std::vector<NativeQuillmereCommand>& raised,
                           const std::vector<NativeDetailsColumnKey>& columns);
  // The workspace scroll area: every row below 200 entries, else only the
  // visible ones.
  void show_file_list_rows_virtualized(std::vector<NativeQuillmereCommand>& raised,
                                       const std::vector<NativeDetailsColumnKey>& columns, float available_width,
                                       float available_height, float bottom_padding);
  // `row_index`: the row's place in the displayed list (its table row).
  void show_details_entry_row(const DetailsRowFrame& frame, const FileEntry& entry, std::size_t row_index);
  void show_details_entry_row_inner(const DetailsRowFrame& frame, const FileEntry& entry, std::size_t row_index);
  // A Details row's cells for assistive technology, under its row's node.
  // `row_left`: where the row starts, in view or left of it; `cell_texts`:
  // the texts the row drew, one a column.
  void describe_details_row_cells(const DetailsRowFrame& frame, ImGuiID row_id, std::size_t row_index, float row_left,
                                  const std::vector<std::string>& cell_texts);
  // A drag that starts on a part of a row just drawn (its icon and name, or
  // a text cell): a range with Shift; from the name the selection moves; from
  // a text cell a marquee, or with Alt or the command key the selection.
  void handle_details_row_part_drag(const DetailsRowFrame& frame, const FileEntry& entry, NativeFileItemResponse& part,
                                    bool text_cell);
  // The marquee's steps around the rows of the scroll area just begun, when
  // the view runs it: the scroll it asked for, then (after the rows) the
  // content height and the marquee itself.
  void begin_details_scroll_area_marquee(bool runs_marquee);
  // Before the Details rows' scroll area: back to its left edge in another
  // location, or where the columns are no wider than the area.
  void reset_details_scroll_x_where_due(const std::vector<NativeDetailsColumnKey>& columns, float area_width);
  void finish_details_scroll_area_marquee(bool runs_marquee, float content_height);
  // A dialog or a pop-up is open: rows show no hover.
  bool file_list_interaction_blocked() const;
  DetailsRowFrame details_row_frame(std::vector<NativeQuillmereCommand>& raised,
                                    const std::vector<NativeDetailsColumnKey>& columns) const;
  void write_details_page_size(const NativeDetailsRowMetrics& metrics, float visible_height);
  std::string details_text_cell_text(NativeDetailsColumnKey key, const FileEntry& entry);
  std::optional<std::string> file_entry_hover_text(const FileEntry& entry) const;
  // Nothing while check boxes are off; a click toggles the item.
  void show_item_check_box_for_entry(const FileEntry& entry, bool selected);
  void show_search_unavailable_label(const IoError& error);

  // -- Drawing (status_activity.cpp)
  // Whether a status toast or a background-activity toast is up.
  bool toasts_shown(NativeInstant instant) const;
  // The status toast and the background-activity toast in `band`, the
  // strip the panes leave free above the status bar while one is up,
  // across the content from `content_left` to `content_right`.
  void show_toasts(shell::WindowFrame& frame, const NativeRect& band, float content_left, float content_right);
  // Keys and type-ahead of the frame, before anything is drawn.
  void run_frame_keyboard(shell::WindowFrame& frame);

  // -- Clicks every view shares (file_list_clicks.cpp)
  // A primary click on an item: it becomes the keyboard focus and is
  // selected by the mode (a range in the order shown); a plain click on the
  // only selected item, not soon after the last, arms the click-to-rename
  // instead. An inline rename open on another item is committed first (its
  // error is returned).
  Status handle_file_list_primary_click_for_path(const std::filesystem::path& path, NativeSelectionMode mode,
                                                 NativeInstant now);
  // From the anchor to the path in the order shown; the anchor stays.
  Status select_displayed_range_to_path(const std::filesystem::path& path);
  // Commits an open rename (its error stops here), then clears the
  // selection, focus, pending drags and click-to-rename; the Items view
  // takes the focus; "0 items selected."
  Status handle_file_list_empty_space_click();

  // -- The main layout (window_layout.cpp): everything below the top of the
  // window, in a fixed order each frame (keys, drop capture, panes, the
  // window drop, status bar, splitters, toasts).
  void show_contents(shell::WindowFrame& frame, std::vector<NativeQuillmereCommand>& raised);
  // The file workspace: the central file view under the activity bar.
  void show_file_workspace(std::vector<NativeQuillmereCommand>& raised);
  // The Home, Gallery, Locations or Network page in its place
  // (location_pages_render.cpp).
  void show_location_page_workspace(std::vector<NativeQuillmereCommand>& raised);
  void show_status_bar(std::vector<NativeQuillmereCommand>& raised);
  void paint_background_activity_progress_bar();
  // "{n} items selected, {size}" of the selection, or "{m} items" shown.
  const std::string& selection_count_text(std::size_t displayed_count);
  // The cycle of focus regions (F6, Shift+F6) and a region taken directly;
  // each reports the region in the status line.
  void set_focus_region(NativeFocusRegion region);
  void move_focus_region(bool forward);
  // Tab and Shift+Tab: on to the next or previous control of the regions.
  void move_tab_stop(bool forward);
  void leave_address_editing();
  // The right-hand pane's body: the details or the preview of the selection.
  void show_side_pane_body(float min_width, float width);
  // The preview above, the item's information below, a splitter between
  // them whose height is stored.
  void show_preview_details_split_for_entry(const FileEntry& entry);

  // -- Item details (details_pane_render.cpp)
  // The entry of the one selected item among the displayed entries; none
  // with another selection or when it is not displayed.
  std::optional<FileEntry> selected_entry();
  // What the item drawings read of the window: names, fonts, the loader.
  NativeDetailsPaneView details_pane_view();
  // The details pane below its header: one item's title, kind and
  // properties, the counts of several, or the message of none.
  void show_details_pane_contents();
  // Several selected: the files and folders of them, the total of their
  // known sizes and the folder they are in.
  void show_details_selection_summary();
  // The information area under the preview: title row, kind line and
  // grids; a folder's sizes and contents grow while the loader counts them
  // (asking the loader keeps it on that folder for this frame).
  void show_preview_file_information(const FileEntry& entry);
  // -- The preview pane (preview_pane_render.cpp)
  // Finished background reads into their caches; a complete archive listing
  // that was waited for goes to the clipboard.
  void take_preview_reads();
  // The file's version for the caches: its metadata, or on a network volume
  // the listed size and time. None (and the error's text) when unreadable.
  std::optional<NativePreviewFileVersion> preview_file_version(const FileEntry& entry, std::string* error);
  // The cached text sample of the entry's version; none while it is read
  // (the read is asked for) or when the metadata failed (`error` says why).
  const Result<NativeTextPreviewSample>* preview_text_sample(const FileEntry& entry, std::string& error);
  // Decides in every frame which preview the entry gets and draws it.
  void show_entry_preview_thumbnail(const FileEntry& entry);
  static void show_centered_preview_message(const std::string& text);
  void show_preview_empty_selection_message();
  bool selected_entry_supports_expanded_text_preview();
  // The reading-mode switch, the text size and, for HTML, source or page.
  void show_text_preview_controls();
  void show_text_preview_toolbar();
  void show_text_preview(const FileEntry& entry);
  void show_markdown_preview(const std::filesystem::path& path, const std::string& text);
  void show_markdown_table(const NativeMarkdownPreviewBlock& block,
                           const std::vector<std::vector<NativeMarkdownInlineSegments>>& cells,
                           const NativeMarkdownBlockLayout& layout, std::size_t index, float font);
  void show_archive_preview(const FileEntry& entry);
  // The name of the entry whose name cell was clicked in this frame.
  std::optional<std::string> show_native_archive_preview_table(const std::vector<ArchivePreviewEntry>& entries);
  // The clipboard and its toast, or the error in the error line.
  void copy_archive_preview_text(const std::string& text);
  // The complete listing is read on a job and copied when it ends.
  void request_archive_listing_copy(const FileEntry& entry);
  // (page, count) for a PDF of more than one page.
  std::optional<std::pair<std::size_t, std::size_t>> sync_preview_pdf_page(const FileEntry& entry);
  // -- The preview pane's pictures (preview_pictures_render.cpp)
  // Pixels per point: the drawable's size over the window's (at least 1).
  static float preview_pixels_per_point();
  // The picture at the pane's size class, the 320-pixel one while that is
  // made, the zoom buttons over it; a PDF of several pages at its page.
  void show_image_preview(const FileEntry& entry, const NativeThumbnailRequest& small_request);
  // A folder: its icon, display name and summary lines, centred.
  void show_folder_preview(const FileEntry& entry);
  void show_folder_preview_summary(const FileEntry& entry, const std::optional<NativeThumbnailAnswer>& icon,
                                   bool drawn_folder, const NativeFolderPreviewGeometry& geometry,
                                   const std::vector<std::string>& lines);
  // -- The expanded text preview (expanded_text_preview.cpp): the reading
  // mode in place of the file workspace, the side panes hidden.
  void show_expanded_text_preview_workspace(std::vector<NativeQuillmereCommand>& raised);
  void show_expanded_text_preview_viewer();
  void show_expanded_text_preview_compact_information(const FileEntry& entry);
  void show_expanded_text_preview_file_name_list(std::vector<NativeQuillmereCommand>& raised);
  void show_expanded_text_preview_file_name_row(const FileEntry& entry, float row_height);
  // The header's buttons for the entry: archive listing copy, PDF pages or
  // the text controls, at the header's right end.
  void show_preview_header_controls(const FileEntry& entry, const ImVec2& header_min, const ImVec2& header_max);

  // -- Navigation pane (navigation_pane_render.cpp)
  void show_navigation_pane_body(float min_width, float width, float splitter_thickness);
  void show_navigation_folder_tree();
  // The widest of the snapshot's rows as the tree draws them.
  float navigation_tree_rows_width(const NativeNavigationTreeRowsSnapshot& snapshot);
  void claim_navigation_pane_focus_from_click();
  void navigation_section_action_feedback(const std::string& title, NativeNavigationSectionMode mode);
  // Makes `root` the tree root and opens `target` inside it.
  Status navigate_in_tree_root(const std::filesystem::path& target, const std::filesystem::path& root);

  // -- Folder tree (navigation_tree.cpp)
  // The rows are read again: after file work, a change of a watched
  // expanded folder, a volume that went.
  void drop_navigation_tree_rows();
  // A volume unmounted (Disconnect, Eject): its folders leave the tree.
  void forget_navigation_tree_volume(const std::filesystem::path& volume);
  // The frame step: the watch follows the expanded rows, and drops the rows
  // when one of their folders' sub-folders came or went. True when it did.
  bool keep_navigation_tree_watch_current();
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
  // Opens the folder, makes "New folder" there with its name field open; the new path.
  Result<std::filesystem::path> create_new_folder_from_navigation_folder(const std::filesystem::path& folder);
  // The folder as the clipboard's one item to copy; the plan for the desktop's clipboard.
  Result<FinderPasteboardPlan> copy_navigation_folder(const std::filesystem::path& folder);
  // Asks to move the folder to the Trash (the delete confirmation).
  Status begin_delete_navigation_folder(const std::filesystem::path& folder);
  void unpin_quick_access_navigation_entry(const std::filesystem::path& folder);
  Result<std::size_t> pin_selected_to_quick_access();
  Result<std::size_t> unpin_selected_from_quick_access();

  // -- Displayed entries (displayed_entries.cpp)
  // The entries the file view shows, counts and moves through, by the
  // current location's rule (file_list/displayed_entries.h). Grouping does
  // not reorder them.
  Result<std::vector<FileEntry>> displayed_entries();
  // The same list and its groups, from the cache of `displayed`.
  Result<NativeDisplayedEntries::View> displayed_entries_view();
  // While a folder is searched, the results its view starts from (the
  // walk's error, when it failed); none otherwise.
  Result<const NativeFolderEntries*> search_displayed_folder_entries() const;
  // What the list of the current location is made from (a page's error).
  Result<NativeDisplayedEntriesSource> displayed_entries_source();
  // The show-hidden view option; hidden items leave the selection.
  void set_show_hidden_items(bool show);
  void clear_hidden_selection_if_needed();
  // The filter stays set when the displayed entries fail; their error is
  // returned and the status line is left as it was.
  Status set_content_filter(NativeContentFilter filter);
  // Only displayed entries stay selected, focused or waiting to be scrolled to.
  Status clear_content_filter_selection_if_needed();

  // -- The Git checkout-excluded view (git_checkout_excluded_view.cpp): the
  // current folder's placeholders, made on a background job.
  // The snapshot of the current folder; null while its job runs (started
  // here when needed), or the error it failed with.
  Result<const NativeGitCheckoutExcludedEntriesSnapshot*> current_git_checkout_excluded_entries_snapshot();
  // Starts the snapshot's job when the folder has none and awaits none;
  // the second starts it in any case (a refresh keeps the snapshot shown).
  void request_git_checkout_excluded_snapshot();
  void start_git_checkout_excluded_snapshot_job();
  // Frame step: the finished snapshot taken; true when one arrived.
  bool take_git_checkout_excluded_snapshot();
  // Drops the snapshot and what was worked out from it (search results,
  // the folder tree's Git rows).
  void clear_git_checkout_excluded_entries_snapshot();
  // A placeholder of the current folder while the option is on; never a
  // path that exists on disk.
  bool entry_is_git_checkout_excluded(const std::filesystem::path& path) const;
  // The window shows a folder that exists only in Git.
  bool current_folder_is_git_checkout_excluded_virtual() const;
  // The current folder lies in a sparse checkout (the View menu offers the option).
  bool current_folder_offers_git_checkout_excluded_view() const;
  // InvalidInput "Not checked out. Check out this Git item locally before
  // using file actions.", also put in the status and the error line.
  IoError git_checkout_excluded_blocked_error();
  Status ensure_selection_has_no_git_checkout_excluded_entries();
  std::vector<std::filesystem::path> selected_paths_excluding_git_checkout_excluded() const;
  // "Not checked out" for a placeholder, else the entry's type.
  std::string file_entry_type_label_for_view(const FileEntry& entry) const;
  // Opens a placeholder folder as a virtual folder, with history; false
  // when the path is no such folder (the caller navigates as usual).
  Result<bool> navigate_to_git_checkout_excluded_virtual_folder_with_history(const std::filesystem::path& target);
  // Back and Forward (their lists already moved): shows `target` as a
  // virtual folder from the kept repository record, adding no history;
  // false when it is no such folder. Git does not run.
  bool step_into_git_checkout_excluded_virtual_folder(const std::filesystem::path& target);
  // Shows the snapshot's folder with its placeholders as its entries,
  // unlisted and unwatched; `record_history`: the old folder goes on the
  // back list and the forward list empties.
  void show_git_checkout_excluded_virtual_folder(NativeGitCheckoutExcludedEntriesSnapshot snapshot,
                                                 bool record_history);
  // The view option; turning it on outside a sparse checkout leaves it off.
  void set_show_git_checkout_excluded_items(bool show);
  void clear_git_checkout_excluded_selection_if_needed();

  // -- The location pages' lists (location_pages.cpp): made on background
  // jobs; a page shows its last list until the job reports.
  NativeHomeSnapshotInputs home_snapshot_inputs() const;
  // Start the walk again; the old list stays shown until it reports.
  void refresh_home_entries_snapshot();
  void refresh_gallery_entries_snapshot();
  NativeLocationsPageRequest locations_page_request(NativeLocationKind kind) const;
  void refresh_locations_page(NativeLocationKind kind);
  // Frame step: the pages' finished jobs taken, the shown page's job started
  // when its list is missing or stale; true when a result arrived.
  bool keep_location_pages_current();
  // The current page's list (null while none has arrived), or its error.
  Result<const NativeFolderEntries*> location_page_entries();
  // The status line of a page with nothing selected.
  Result<std::string> home_empty_selection_summary();
  Result<std::string> this_pc_empty_selection_summary();
  Result<std::string> network_empty_selection_summary();

  // -- Keyboard selection and type-ahead (file_view_selection.cpp)
  // Each returns the path it landed on (none for an empty list), or the
  // error of the displayed entries, before anything changed.
  Result<std::optional<std::filesystem::path>> run_file_list_keyboard_command(const NativeQuillmereCommand& command);
  // A key typed while a long list's search runs waits for its answer.
  Result<std::optional<std::filesystem::path>> select_displayed_entry_by_typeahead_text(std::string_view text,
                                                                                        NativeInstant now);
  // Each frame: applies the long list's type-ahead answer, then takes the
  // keys that waited for it; true when something changed.
  bool take_typeahead_search_answer();

  // -- The views but Details (items_views_render.cpp, icon_views_render.cpp,
  // list_view_render.cpp, tile_views_render.cpp, item_icon_visual.cpp). The
  // entry point of an ordinary folder: the scroll area of the maximum size
  // given, and below the items of a plain view the extra space.
  void show_items_view_virtualized(float width, float height, float extra_bottom,
                                   std::vector<NativeQuillmereCommand>& raised);
  void show_icon_view(NativeFileViewMode mode, std::span<const NativeEntryGroup> groups, std::uint32_t columns,
                      float gap);
  void show_icon_grid_row(NativeEntryList entries, std::size_t first, std::size_t end, std::uint32_t columns,
                          NativeFileViewMode mode, float gap, std::optional<std::size_t> band_grid, std::size_t row);
  void show_icon_tile(const FileEntry& entry, NativeFileViewMode mode);
  void show_list_view(std::span<const NativeEntryGroup> groups, float row_height, float gap);
  void show_list_entry_row(const FileEntry& entry, float row_height, bool interaction_blocked);
  void show_tiles_view(std::span<const NativeEntryGroup> groups, float row_height, float pitch);
  void show_tiles_row(NativeEntryList entries, std::size_t first, float left, float row_height, float pitch);
  void show_content_view(std::span<const NativeEntryGroup> groups, float row_height, float pitch);
  void show_tile_entry(const FileEntry& entry, float width, float height, bool content);
  void show_items_view_group_header(const NativeEntryGroup& group);
  void show_item_name_button(NativeFileItemResponse& response, const FileEntry& entry, bool selected, float width,
                             float height, bool ellipsis);
  void show_item_check_box(const FileEntry& entry, bool selected, ImVec2 at);
  // The item's square picture at the cursor, a part of its response.
  void show_icon_view_visual(NativeFileItemResponse& response, const FileEntry& entry, NativeFileViewMode mode);
  // The picture alone in the square, drawn only when on screen.
  void paint_item_picture(const FileEntry& entry, NativeFileViewMode mode, const ImRect& square);
  // The square picture at the cursor, taken as a plain item (the Gallery's tiles).
  void show_item_picture_at_cursor(const FileEntry& entry, NativeFileViewMode mode);
  // A List row's 20-point icon in the box at `at`.
  void paint_file_row_icon(const FileEntry& entry, ImVec2 at);
  // A Details row's icon area at the cursor (see show_file_row_icon).
  bool show_entry_row_icon(const FileEntry& entry);
  // A row icon's picture: its thumbnail, or a folder's generic icon; none
  // while neither is ready (the drawn icon serves).
  std::optional<NativeRowIconTexture> row_icon_picture(const FileEntry& entry);
  // The folder's facts the picture rules read, kept per listing generation.
  NativeItemPictureContext item_picture_context();
  // The theme's folder icon at a pixel size (one picture serves every folder).
  std::optional<NativeThumbnailAnswer> generic_folder_icon(std::uint32_t pixels);
  // "Not checked out" for a placeholder, else the type and the size.
  std::string file_entry_metadata_label_for_view(const FileEntry& entry) const;
  NativeRowMetrics file_view_row_metrics() const;
  // The distance between drawn rows (Tiles and Content at least their icon).
  float items_view_layout_pitch(NativeFileViewMode mode, const NativeRowMetrics& metrics) const;

  // -- An item's response (file_view_interaction.cpp)
  // Before and after the views draw: forget a finished drag, refresh the
  // selection lookup; carry the window's drag, run a double-click's open.
  void begin_items_view_frame();
  void finish_items_view_frame();
  // After the view is drawn, when an item's drag stopped in it: the range
  // anchor, the window's drag and the hand-off to other programs end.
  void finish_stopped_item_drag();
  // After every view is drawn: the item a double-click (or the accessibility
  // tree) asked to open is opened, by open_file_view_entry.
  void open_pending_file_view_entry();
  // Focus, accessibility, clicks, the double-click, the secondary click,
  // drops onto folders and the start of a drag. Icon tiles start a marquee
  // on a quick drag.
  void handle_file_view_response_with_drag_sources(const FileEntry& entry, NativeFileItemResponse& response,
                                                   bool icon_tile);
  // An item's node's click (selects it alone) and its list's Select and
  // Deselect (add it to the selection, take it out).
  void take_file_entry_selection_requests(NativeAccessibilityTree& tree, ImGuiID node_id,
                                          const std::filesystem::path& path, bool selected);
  // The items view's list node: SelectAll and ClearSelection, as Ctrl+A and a
  // click on empty space.
  void describe_items_view_list(ImGuiID id, std::vector<NativeQuillmereCommand>& raised);
  // A double-click: an archive is extracted, a folder opened (in place, or
  // in a new window by the folder options), a file started in its default
  // application on a helper thread.
  Status open_file_view_entry(const std::filesystem::path& path);
  // The archive selected alone and Extract All run on it: the double-click's
  // and the preview's Extract All button's way.
  Status extract_archive_from_file_view(const std::filesystem::path& archive);
  // After the window is drawn: the archive the preview's Extract All button
  // asked for is extracted. Whether one was.
  bool extract_archive_asked_by_preview();
  Status open_folder_entry_from_file_view(const std::filesystem::path& path);
  void finish_file_view_open_interaction();
  void start_default_application_launch(const std::filesystem::path& target);
  // The frame step: the launcher's answer, or its time limit.
  void take_default_application_launch_result(shell::WindowFrame& frame, NativeInstant at);
  bool entry_is_git_checkout_excluded(const FileEntry& entry) const;
  // A dialog, a popup menu or the search history is open: rows show no hover.
  bool file_view_interaction_blocked() const;
  bool items_view_runs_marquee(bool grouped) const;
  // The empty space below the items: a click clears, a drag starts the marquee.
  void show_items_view_empty_space_interaction();
  void show_file_list_empty_tile_interaction(std::size_t cell, float width, float height);
  void show_file_list_icon_row_background_interaction(std::size_t grid, std::size_t row, float left, float top,
                                                      float row_height);
  void handle_file_list_empty_area(ImGuiID id, const ImRect& rect, bool marquee_may_start, bool accessible);

  // -- Ranges and the marquee (file_view_marquee.cpp)
  Status begin_file_list_mouse_range_selection(const std::filesystem::path& path);
  Status extend_file_list_mouse_range_selection(const std::filesystem::path& path);
  void update_file_list_marquee_before_render();
  void reset_file_list_marquee_records();
  void record_file_list_icon_marquee_row(NativeFileViewMode mode, std::uint32_t columns);
  void process_file_list_marquee(const ImRect& view, float scroll_offset);
  Status update_file_list_marquee_selection_for_current_layout(float pitch);
  float marquee_row_pitch() const;

  // -- The window: its folder and where it is
  NativeQuillmereState state;
  NativeLocationKind location_kind = NativeLocationKind::Folder;
  NativeNavigationHistory history;     // shared by the tabs
  std::filesystem::path trash_folder;  // the home trash
  // Where earlier builds trashed the home volume's items (~/.Trash): still
  // listed until restored or emptied.
  std::optional<std::filesystem::path> earlier_trash_folder;
  NativeStatusTexts status;  // status line, error line, toast
  // The status bar's link to the product's web site; no link while empty.
  std::string web_site{native_default_web_site()};
  NativeWindowState window;  // what the shell was told and is to be told
  NativeKeyboardFocusState keyboard_focus;
  NativeBackgroundActivityTracker background_activities;

  // -- Folder contents kept true to the disk
  NativeBackgroundListing listing;
  NativeFolderWatchState folder_watch;
  NativeFolderChangeBacklog folder_changes;            // the watch's changes not merged yet
  NativeFolderRescanJob folder_rescan;                 // the periodic rescan's background listing
  NativeVolumeRootsState volumes;                      // This PC and Network
  std::optional<NativeSystemRequestJob> volume_eject;  // the eject under way

  // -- Top of the window
  NativeTabBarState tab_bar;
  NativeAddressBarState address_bar;
  NativeSearchBoxState search_box;
  NativeUpdateState update_state;  // the title bar's badge
  NativeUpdateRuntime update;      // checks, the offered manifest, the channel

  // -- Panes and layout
  NativeWindowLayout layout;
  NativeNavigationPaneState navigation_pane;
  NativeFolderLists folder_lists;            // Quick access, favorites, recent folders
  NativeRightPaneState right_pane;           // preview and details
  NativeFolderDetailsLoader folder_details;  // the folder the right pane shows
  NativeSelectedEntryLookup selected_entry_lookup;
  NativePreviewPaneState preview_pane;
  NativeNavigationTreeState navigation_tree;
  NativeFolderTestCache navigation_folder_tests;  // the section rows' folders

  // -- The file view
  NativeFileViewSettings file_view;
  NativeDetailsColumnsState details_columns;
  NativeItemPictureState item_pictures;
  NativeIconTextures icon_textures;  // the built-in icons, uploaded once per key  // the pictures' folder test and
                                     // folder icon requests
  // The thumbnail service. A view asks in every frame in which an item is
  // visible, and draws its own icon while the answer is none:
  //   if (const auto& request = thumbnails.icon_request_for(entry, pixels))  // or a constructor of
  //     if (auto picture = thumbnails.texture_for_request(*request))    // thumbnail_requests.h
  //       draw picture->texture_id, picture->width x picture->height pixels;   // with thumbnails.root()
  // It never waits: the work goes to its threads, the frame loop takes the
  // results and the window is drawn again when a picture arrives.
  NativeWindowThumbnails thumbnails;
  NativeItemsViewState items_view;
  NativeTypeaheadSearch typeahead_search;  // file_list/typeahead_search_job.h
  NativeDisplayedEntries displayed;
  NativeLargeListMemory large_list_memory;  // a large folder's freed memory, handed back after it
  NativeLocationPagesState pages;           // Home, Gallery, Locations, Network
  NativeFileListMarqueeState marquee;
  NativeFileItemInteractionState item_interaction;
  NativeSelectedPathLookup selected_lookup;
  NativeSelectionCountText selection_count;  // the status bar's and side panes' count of the selection
  NativeSelectionKindsCache selection_kinds;  // the details pane's files and folders of several selected
  NativeDefaultApplicationLaunchState default_application;
  NativeWindowSearch search;                                 // the walk and the index search of the applied query
  NativeGitCheckoutExcludedViewState git_checkout_excluded;  // placeholders of a sparse checkout

  // -- File operations
  NativeFileOperationRuntime file_operations;
  NativeFileOperationDialogs file_operation_dialogs;
  NativeUndoState undo;
  NativeTrashViewState trash_view;
  NativeInlineRenameState inline_rename;

  // -- Dialogs (the file operations keep their own)
  NativeWindowDialogs dialogs;
  NativeSystemDialogs system_dialogs;         // View Options, Open with, Share, servers, About
  NativeDialogKeyboardState dialog_keyboard;  // the focus of the dialog on top

  // -- Look and options
  NativeThemeState theme;
  NativeAccessibilityDisplayState accessibility_display;
  NativeDesktopColorSchemeState desktop_color_scheme;
  // The accessibility tree on the desktop's accessibility bus (AT-SPI).
  NativeAccessibilityBridgeState accessibility_bridge;
  // The items view's list (or, in Details, table) node of this frame: its
  // column headers and cells name it.
  ImGuiID items_view_accessible_list = 0;
  NativeFolderOptionsState folder_options;

  // -- Clipboard, drag and drop
  NativeClipboardDragState clipboard_drag;

  // -- The command bar and the context menus
  NativeCommandSurfaceState command_surface;

 private:
  void drop_window_drag_on_folder(const std::filesystem::path& folder);
  // Sets the error line when the folder takes no drop.
  bool drop_target_is_git_checkout_excluded(const std::filesystem::path& folder);
  void pick_context_menu_command(const NativeQuillmereCommand& command, std::vector<NativeQuillmereCommand>& raised);
  void show_context_menu_rows(const std::vector<NativeContextMenuVisualItem>& rows,
                              std::vector<NativeQuillmereCommand>& raised);
  std::optional<NativeQuillmereCommand> show_navigation_context_menu_rows(
      const std::vector<NativeContextMenuItem>& items);
  bool dialog_blocks_external_drops() const;
  NativeItemsViewSelection items_view_selection();
  // One type-ahead key taken: a short list searched at once, a long one on a job.
  Result<std::optional<std::filesystem::path>> take_typeahead_key(std::string_view text, NativeInstant at);
  NativeItemsViewContext items_view_context() const;
};

}  // namespace quillmere::native
