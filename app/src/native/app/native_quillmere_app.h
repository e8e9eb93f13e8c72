#pragma once
// The one application object of a window. It is declared here, once; its
// operations live in this folder, one file per concern:
//   startup.cpp              building the object and running the window
//   app_creation.cpp         the shell's creator: fonts, visuals, stored settings
//   settings_persistence.cpp the stored settings (save and restore)
//   frame_runtime.cpp        the per-frame logic before drawing
//   location_navigation.cpp  opening folders and the background listing
//   file_view_render.cpp     drawing the window
//   file_view_selection.cpp  the Items view's keyboard moves and type-ahead
// Each later feature adds its own fields below, in its group.

#include <array>
#include <atomic>
#include <memory>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "native/app_state/native_quillmere_state.h"
#include "native/commands/command.h"
#include "native/file_list/file_groups.h"
#include "native/file_list/file_view_mode.h"
#include "native/file_list/keyboard_selection.h"
#include "native/file_list/typeahead_selection.h"
#include "native/folder_options/folder_options_values.h"
#include "native/navigation/details_columns.h"
#include "native/file_list/listing/directory_load.h"
#include "native/file_list/listing/folder_changes.h"
#include "native/navigation/location_kind.h"
#include "native/navigation/navigation_section_mode.h"
#include "native/navigation/sort_and_group_keys.h"
#include "native/navigation/tab.h"
#include "native/navigation/view_options.h"
#include "native/theme/accessibility_display_observer.h"
#include "native/theme/theme_mode.h"
#include "platform/background_job.h"
#include "platform/folder_watch.h"
#include "platform/settings_store.h"
#include "shell/window_shell.h"

namespace quillmere::native {

using NativeInstant = std::chrono::steady_clock::time_point;

// Start size, minimum and maximum of a resizable pane, in points.
struct NativePaneExtent {
  float start = 0;
  float minimum = 0;
  float maximum = 0;
};

// What the Open command opened, and the folder to open in a new window when
// folders open in their own window.
struct NativeOpenedPath {
  std::filesystem::path path;
  std::optional<std::filesystem::path> new_window_folder;
};

// A move the plain list's buttons and keys ask for.
enum class NativePendingNavigation : std::uint8_t { Back, Forward, Up, Refresh, Open };

// What a quick refresh did.
enum class NativeQuickRefreshOutcome : std::uint8_t { NotHandled = 0, Unchanged = 1, Replaced = 2 };

// Watches the folder; the handler passes every changed path into the channel.
struct NativeFolderWatchHandle {
  std::unique_ptr<platform::FolderWatch> watch;
  platform::Receiver<NativeFolderChangeEvent> receiver;
};
Result<NativeFolderWatchHandle> native_watch_folder_changes(const std::filesystem::path& folder);

// Opens the path in its default application ("failed to open PATH" when the
// launcher runs but fails).
Status native_open_with_default_application(const std::filesystem::path& path);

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
  bool apply_quick_access_pinned_paths_storage(std::string_view text);
  bool apply_favorite_folder_paths_storage(std::string_view text);
  bool apply_recent_folders_storage(std::string_view text);
  bool apply_preview_pane_visible_storage(std::string_view text);
  bool apply_details_pane_visible_storage(std::string_view text);
  bool apply_navigation_pane_visible_storage(std::string_view text);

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
  void refresh_this_pc_volume_roots();
  void refresh_network_volume_roots();
  // Only an absolute path of an existing folder is recorded, first, at most 10.
  void remember_recent_folder(const std::filesystem::path& folder);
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

  // -- Per-frame logic (frame_runtime.cpp)
  void run_frame_logic(shell::WindowFrame& frame);
  void accept_directory_listing_results();

  // -- Drawing (file_view_render.cpp)
  void show_plain_file_list();
  void show_navigation_buttons();
  void run_pending_navigation(NativePendingNavigation navigation);
  void show_status_line();
  // Takes the Items view's keys and typed text out of the frame's events.
  void handle_items_view_keyboard(shell::WindowFrame& frame);

  // -- Items view keyboard selection and type-ahead (file_view_selection.cpp)
  // The entries the Items view shows, in view order (folders first, then the
  // window's sort). Grouping does not reorder them.
  Result<std::vector<FileEntry>> displayed_entries() const;
  // The same list and its groups (by the window's group key) without copying,
  // worked out again only when the folder's entries or the view settings
  // changed: sorting a large folder every frame would cost more than a frame.
  struct DisplayedEntriesView {
    std::span<const FileEntry> entries;
    std::span<const NativeFileGroup> groups;
  };
  Result<DisplayedEntriesView> displayed_entries_view();
  // Each returns the path it landed on (none for an empty list), or the
  // error of the displayed entries, before anything changed.
  Result<std::optional<std::filesystem::path>> run_file_list_keyboard_command(const NativeQuillmereCommand& command);
  Result<std::optional<std::filesystem::path>> move_file_list_focus(bool forward);
  Result<std::optional<std::filesystem::path>> move_file_list_focus_to_edge(bool to_first);
  Result<std::optional<std::filesystem::path>> select_offset_displayed_entry_with_endpoint_mode(
      bool forward, NativeSelectionMode mode, bool from_keyboard_focus, std::uint32_t step);
  Result<std::optional<std::filesystem::path>> select_grid_row_displayed_entry(bool forward);
  Result<std::optional<std::filesystem::path>> select_paged_displayed_entry_with_mode(bool forward,
                                                                                      NativeSelectionMode mode);
  Result<std::optional<std::filesystem::path>> select_edge_displayed_entry_with_endpoint_mode(
      bool to_first, NativeSelectionMode mode, bool from_keyboard_focus);
  Result<std::optional<std::filesystem::path>> toggle_focused_displayed_entry_selection();
  Result<std::optional<std::filesystem::path>> select_displayed_entry_by_typeahead_text(std::string_view text,
                                                                                       NativeInstant now);

  // Folder, tabs and location
  NativeQuillmereState state;
  NativeLocationKind location_kind = NativeLocationKind::Folder;
  std::vector<NativeQuillmereTab> tabs;
  std::vector<NativeQuillmereTab> closed_tabs;
  std::uint64_t active_tab_id = 1;
  std::uint64_t next_tab_id = 2;
  NativeNavigationHistory history;
  std::string address_bar_text;
  std::optional<std::string> window_title_sent;
  std::vector<std::filesystem::path> this_pc_volume_roots;
  std::vector<std::filesystem::path> network_volume_roots;
  std::filesystem::path trash_folder;
  NativeInstant last_folder_poll;
  NativeInstant last_this_pc_refresh;
  NativeInstant last_network_refresh;
  std::uint64_t file_view_grid_columns = 1;

  // Background work
  std::unique_ptr<platform::FolderWatch> folder_watcher;
  std::optional<platform::Receiver<NativeFolderChangeEvent>> folder_change_receiver;
  std::optional<std::filesystem::path> watched_folder;
  // Where the This PC and Network pages take their candidate roots from.
  std::function<std::vector<std::filesystem::path>()> this_pc_root_provider;
  std::function<std::vector<std::filesystem::path>()> network_root_provider;
  platform::Sender<NativeDirectoryEntriesLoadResult> listing_sender;
  platform::Receiver<NativeDirectoryEntriesLoadResult> listing_receiver;
  std::optional<std::filesystem::path> awaited_listing_path;
  std::optional<std::filesystem::path> reload_requested_path;
  std::shared_ptr<std::atomic<bool>> accessibility_display_changed = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<NativeAccessibilityDisplayChangeObserver> accessibility_observer;

  // Status texts
  std::optional<std::string> error_message;
  std::optional<std::string> status_message;
  std::optional<std::pair<std::string, NativeInstant>> toast;

  // Settings
  NativeDetailsColumnWidths details_column_widths;
  NativeDetailsColumnVisibility details_column_visibility;
  NativeDetailsColumnOrder details_column_order;
  std::vector<std::filesystem::path> quick_access_pins;
  std::vector<std::filesystem::path> favorite_folders;
  std::vector<std::filesystem::path> recent_folders;
  std::vector<std::string> search_history;
  std::optional<NativeWindows11ThemeMode> theme_mode;
  float text_scale = 1.0f;
  bool text_scale_from_command_line = false;
  NativeFileViewMode view_mode = NativeFileViewMode::Details;
  NativeFileViewMode preferred_icon_view_mode = NativeFileViewMode::LargeIcons;
  std::optional<NativeFileViewMode> global_view_mode;
  // The stored per-folder view modes, kept as written until the per-folder
  // view feature reads them.
  std::string per_folder_view_modes_storage;
  NativeSortKey sort_key = NativeSortKey::Name;
  bool sort_descending = false;
  NativeGroupKey group_key = NativeGroupKey::None;
  bool navigation_pane_visible = true;
  bool right_pane_visible = false;
  bool right_pane_shows_details = true;
  NativePaneExtent navigation_pane_width{240, 160, 260};
  NativePaneExtent right_pane_width{300, 220, 540};
  NativePaneExtent layout_metrics{34, 28, 180};
  float preview_details_split_height = 260;
  float navigation_favorites_split_height = 156;
  float preview_text_font_size = 12;
  std::optional<float> expanded_text_preview_file_list_width;
  // Home, Quick access, Libraries, Favorites.
  std::array<NativeNavigationSectionMode, 4> navigation_section_modes{
      NativeNavigationSectionMode::Expanded, NativeNavigationSectionMode::Expanded,
      NativeNavigationSectionMode::Expanded, NativeNavigationSectionMode::Expanded};
  NativeFolderOptionsStartLocation folder_options_start_location = NativeFolderOptionsStartLocation::LastFolder;
  NativeFolderOptionsBrowseFoldersMode folder_options_browse_folders = NativeFolderOptionsBrowseFoldersMode::SameWindow;
  NativeFolderOptionsPrivacyOptions folder_options_privacy;
  NativeViewOptions folder_options_view;
  NativeFolderOptionsSearchOptions folder_options_search;

  // Per-frame interaction of the plain list: a move asked for while drawing,
  // run after the list is drawn.
  std::optional<NativePendingNavigation> pending_navigation;

  // Items view: its keyboard cursor and a pending request to scroll an item
  // into view (set by every keyboard move, cleared by the view that draws
  // the item), the items of one page and of one row as the view last drew
  // them (at least 1), and the type-ahead text.
  std::optional<std::filesystem::path> file_list_keyboard_focus;
  std::optional<std::filesystem::path> file_list_scroll_target;
  std::uint32_t file_list_page_size = 1;
  std::uint32_t file_list_column_count = 1;
  NativeTypeaheadState typeahead;

  // What displayed_entries_view() last worked out, and from what.
  struct DisplayedEntriesCache {
    bool valid = false;
    std::uint64_t source_generation = 0;  // of the folder's entries
    NativeLocationKind location_kind = NativeLocationKind::Folder;
    NativeSortKey sort_key = NativeSortKey::Name;
    bool sort_descending = false;
    NativeGroupKey group_key = NativeGroupKey::None;
    std::vector<FileEntry> displayed;
    std::vector<NativeFileGroup> groups;
  };
  DisplayedEntriesCache displayed_entries_cache;

 private:
  NativeItemsViewSelection items_view_selection();
  NativeItemsViewContext items_view_context() const;

  NativeQuillmereApp(NativeQuillmereState state, NativeInstant start,
                     std::pair<platform::Sender<NativeDirectoryEntriesLoadResult>,
                               platform::Receiver<NativeDirectoryEntriesLoadResult>>
                         listing);
};

// The section indexes of navigation_section_modes.
inline constexpr std::size_t kNavigationHomeSection = 0;
inline constexpr std::size_t kNavigationQuickAccessSection = 1;
inline constexpr std::size_t kNavigationLibrariesSection = 2;
inline constexpr std::size_t kNavigationFavoritesSection = 3;

}  // namespace quillmere::native
