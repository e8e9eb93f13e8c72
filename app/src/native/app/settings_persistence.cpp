// The window's stored settings: 27 named texts written by the save callback
// and read back once by the creator.
//
// [SECTION] Text forms of numbers and flags
// [SECTION] Save
// [SECTION] Restore

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "native/app/native_quillmere_app.h"
#include "native/app/settings_keys.h"
#include "native/navigation/stored_folder_lists.h"
#include "native/navigation/view_options_storage.h"
#include "paths/path_parts.h"
#include "text/number_text.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

//-----------------------------------------------------------------------------
// [SECTION] Text forms of numbers and flags
//-----------------------------------------------------------------------------

namespace {

constexpr std::size_t kRecentFolderLimit = 10;

// The shortest decimal text that reads back as the same 32-bit value.
std::string float_text(float value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

std::uint64_t grid_columns_for(NativeFileViewMode mode) {
  switch (mode) {
    case NativeFileViewMode::SmallIcons:
      return 5;
    case NativeFileViewMode::MediumIcons:
    case NativeFileViewMode::LargeIcons:
      return 4;
    case NativeFileViewMode::ExtraLargeIcons:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Save
//-----------------------------------------------------------------------------

void NativeQuillmereApp::save(platform::SettingsStore& store) { save_settings(store); }

void NativeQuillmereApp::save_settings(platform::SettingsStore& store) {
  // 1. The current folder becomes the newest recent folder.
  if (location_kind == NativeLocationKind::Folder && state.current_path.is_absolute()) {
    std::error_code error;
    if (std::filesystem::is_directory(state.current_path, error)) {
      const std::filesystem::path current = state.current_path;
      std::erase_if(folder_lists.recent_folders,
                    [&](const std::filesystem::path& path) { return paths_equal(path, current); });
      folder_lists.recent_folders.insert(folder_lists.recent_folders.begin(), current);
      if (folder_lists.recent_folders.size() > kRecentFolderLimit)
        folder_lists.recent_folders.resize(kRecentFolderLimit);
    }
  }

  // 2. The values, in order.
  auto section = [&](std::size_t index) {
    return std::string(native_navigation_section_mode_storage_value(navigation_pane.navigation_section_modes[index]));
  };
  store.set(kNativeSettingsKeys[0], details_columns.details_column_widths.to_storage_value());
  store.set(kNativeSettingsKeys[1], details_columns.details_column_visibility.to_storage_value());
  store.set(kNativeSettingsKeys[2], details_columns.details_column_order.to_storage_value());
  store.set(kNativeSettingsKeys[3], native_quick_access_pinned_paths_storage_value(folder_lists.quick_access_pins));
  store.set(kNativeSettingsKeys[4], native_quick_access_pinned_paths_storage_value(folder_lists.favorite_folders));
  store.set(kNativeSettingsKeys[5], native_recent_folder_paths_storage_value(folder_lists.recent_folders));
  store.set(kNativeSettingsKeys[6], native_search_history_storage_value(search_box.search_history));
  store.set(kNativeSettingsKeys[7], std::string(native_theme_mode_storage_value(theme.theme_mode)));
  store.set(kNativeSettingsKeys[8], std::string(file_view.preferred_icon_view_mode.token()));
  store.set(kNativeSettingsKeys[9],
            file_view.global_view_mode ? std::string(file_view.global_view_mode->token()) : std::string());
  store.set(kNativeSettingsKeys[10], float_text(right_pane.preview_details_split_height));
  store.set(kNativeSettingsKeys[11], float_text(navigation_pane.navigation_favorites_split_height));
  store.set(kNativeSettingsKeys[12], float_text(right_pane.preview_text_font_size));
  if (right_pane.expanded_text_preview_file_list_width) {
    store.set(kNativeSettingsKeys[13], float_text(*right_pane.expanded_text_preview_file_list_width));
  }
  store.set(kNativeSettingsKeys[14],
            right_pane.right_pane_visible && !right_pane.right_pane_shows_details ? "true" : "false");
  store.set(kNativeSettingsKeys[15],
            right_pane.right_pane_visible && right_pane.right_pane_shows_details ? "true" : "false");
  store.set(kNativeSettingsKeys[16], navigation_pane.navigation_pane_visible ? "true" : "false");
  store.set(kNativeSettingsKeys[17], section(kNavigationHomeSection));
  store.set(kNativeSettingsKeys[18], section(kNavigationQuickAccessSection));
  store.set(kNativeSettingsKeys[19], section(kNavigationFavoritesSection));
  store.set(kNativeSettingsKeys[20], section(kNavigationLibrariesSection));
  store.set(
      kNativeSettingsKeys[21],
      std::string(native_folder_options_start_location_storage_value(folder_options.folder_options_start_location)));
  store.set(
      kNativeSettingsKeys[22],
      std::string(native_folder_options_browse_folders_storage_value(folder_options.folder_options_browse_folders)));
  store.set(kNativeSettingsKeys[23], folder_options.folder_options_privacy.storage_value());
  store.set(kNativeSettingsKeys[24], native_folder_options_view_storage_value(folder_options.folder_options_view));
  store.set(kNativeSettingsKeys[25], file_view.per_folder_view_modes_storage);
  store.set(kNativeSettingsKeys[26], folder_options.folder_options_search.storage_value());
  // 3. The shell writes the file after this callback.
}

//-----------------------------------------------------------------------------
// [SECTION] Restore
//-----------------------------------------------------------------------------

void NativeQuillmereApp::restore_settings(const platform::SettingsStore& store,
                                          const std::optional<NativeDetailsColumnOrder>& command_line_column_order) {
  auto value = [&](std::size_t index) { return store.get(kNativeSettingsKeys[index]); };

  // Keys 1 to 9.
  if (auto text = value(0)) {
    if (auto widths = NativeDetailsColumnWidths::from_storage_value(*text))
      details_columns.details_column_widths = *widths;
  }
  if (auto text = value(1)) {
    if (auto visibility = NativeDetailsColumnVisibility::from_storage_value(*text)) {
      details_columns.details_column_visibility = *visibility;
    }
  }
  std::optional<NativeDetailsColumnOrder> order = command_line_column_order;
  if (!order) {
    if (auto text = value(2)) order = NativeDetailsColumnOrder::from_storage_value(*text);
  }
  details_columns.details_column_order = order.value_or(NativeDetailsColumnOrder{});
  if (auto text = value(3)) folder_lists.apply_quick_access_pinned_paths_storage(*text);
  if (auto text = value(4)) folder_lists.apply_favorite_folder_paths_storage(*text);
  if (auto text = value(5)) folder_lists.apply_recent_folders_storage(*text);
  if (auto text = value(6)) search_box.search_history = native_search_history_from_storage_value(*text);
  if (auto text = value(7)) {
    if (NativeStoredThemeMode stored = native_theme_mode_from_storage_value(*text); stored.readable) {
      theme.theme_mode = stored.mode;
    }
  }
  if (auto text = value(8)) {
    auto mode = NativeFileViewMode::from_token(trim_unicode_whitespace(*text));
    if (mode && mode->is_icon_view()) file_view.preferred_icon_view_mode = *mode;
  }

  // Keys 11 to 25.
  if (auto text = value(10)) {
    if (auto height = parse_positive_float(*text)) right_pane.preview_details_split_height = *height;
  }
  if (auto text = value(11)) {
    if (auto height = parse_positive_float(*text)) navigation_pane.navigation_favorites_split_height = *height;
  }
  if (auto text = value(12)) {
    if (auto size = parse_positive_float(*text)) right_pane.preview_text_font_size = std::clamp(*size, 11.0f, 32.0f);
  }
  if (auto text = value(13)) {
    if (auto width = parse_positive_float(*text)) right_pane.expanded_text_preview_file_list_width = *width;
  }
  if (auto text = value(14)) right_pane.apply_preview_pane_visible_storage(*text);
  if (auto text = value(15)) right_pane.apply_details_pane_visible_storage(*text);
  if (auto text = value(16)) navigation_pane.apply_navigation_pane_visible_storage(*text);
  auto section = [&](std::size_t key, std::size_t index) {
    if (auto text = value(key)) {
      if (auto mode = native_navigation_section_mode_from_storage_value(*text))
        navigation_pane.navigation_section_modes[index] = *mode;
    }
  };
  section(17, kNavigationHomeSection);
  section(18, kNavigationQuickAccessSection);
  section(19, kNavigationFavoritesSection);
  section(20, kNavigationLibrariesSection);
  if (auto text = value(21)) {
    if (auto start = native_folder_options_start_location_from_storage_value(*text)) {
      folder_options.folder_options_start_location = *start;
    }
  }
  if (auto text = value(22)) {
    if (auto browse = native_folder_options_browse_folders_from_storage_value(*text)) {
      folder_options.folder_options_browse_folders = *browse;
    }
  }
  if (auto text = value(23)) {
    if (auto privacy = NativeFolderOptionsPrivacyOptions::from_storage_value(*text))
      folder_options.folder_options_privacy = *privacy;
  }
  if (auto text = value(24)) native_apply_folder_options_view_storage_value(folder_options.folder_options_view, *text);

  // Key 26, then key 10, then key 27.
  if (auto text = value(25)) file_view.per_folder_view_modes_storage = *text;
  if (auto text = value(9)) {
    if (auto mode = NativeFileViewMode::from_token(trim_unicode_whitespace(*text))) {
      file_view.global_view_mode = *mode;
      file_view.view_mode = *mode;
      if (mode->is_icon_view()) file_view.preferred_icon_view_mode = *mode;
      file_view.file_view_grid_columns = grid_columns_for(*mode);
    }
  }
  if (auto text = value(26)) {
    if (auto search = NativeFolderOptionsSearchOptions::from_storage_value(*text))
      folder_options.folder_options_search = *search;
  }
}

}  // namespace quillmere::native
