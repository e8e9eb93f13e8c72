// The window's stored settings: 27 named texts written by the save callback
// and read back once by the creator, all declared in one table.
//
// [SECTION] Codecs: the text forms of the field types
// [SECTION] The table
// [SECTION] Save and restore

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>
#include <vector>

#include "native/address_search/search_history.h"
#include "native/app/native_quillmere_app.h"
#include "native/app/stored_settings.h"
#include "native/navigation/stored_folder_lists.h"
#include "native/navigation/view_options_storage.h"
#include "native/per_folder_view/per_folder_view_modes.h"
#include "text/number_text.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace {

using App = NativeQuillmereApp;

//-----------------------------------------------------------------------------
// [SECTION] Codecs: the text forms of the field types
//-----------------------------------------------------------------------------

// How a value of one type becomes its stored text and back: `read` gives
// none for a text it cannot read, which leaves the field as it was.
template <class T>
struct Codec {
  std::function<std::string(const T&)> write;
  std::function<std::optional<T>(std::string_view)> read;
};

// The shortest decimal text that reads back as the same 32-bit value.
std::string float_text(float value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

// A finite number above zero, clamped to the limits when there are any.
Codec<float> positive_float(std::optional<std::pair<float, float>> limits = std::nullopt) {
  return {float_text, [limits](std::string_view text) -> std::optional<float> {
            std::optional<float> value = parse_positive_float(text);
            if (value && limits) value = std::clamp(*value, limits->first, limits->second);
            return value;
          }};
}

Codec<bool> true_or_false() {
  return {[](bool value) { return std::string(value ? "true" : "false"); }, native_storage_flag_ignoring_case};
}

// A type with to_storage_value and from_storage_value.
template <class T>
Codec<T> storage_value_of() {
  return {[](const T& value) { return value.to_storage_value(); }, T::from_storage_value};
}

// A type with storage_value and from_storage_value.
template <class T>
Codec<T> options_value_of() {
  return {[](const T& value) { return value.storage_value(); }, T::from_storage_value};
}

template <class T>
Codec<T> word(std::string_view (*write)(T), std::optional<T> (*read)(std::string_view)) {
  return {[write](const T& value) { return std::string(write(value)); }, read};
}

Codec<std::optional<NativeWindows11ThemeMode>> theme_word() {
  return {[](const std::optional<NativeWindows11ThemeMode>& mode) {
            return std::string(native_theme_mode_storage_value(mode));
          },
          [](std::string_view text) -> std::optional<std::optional<NativeWindows11ThemeMode>> {
            NativeStoredThemeMode stored = native_theme_mode_from_storage_value(text);
            if (!stored.readable) return std::nullopt;
            return stored.mode;
          }};
}

// Only the four icon sizes are taken.
Codec<NativeFileViewMode> icon_view_token() {
  return {[](const NativeFileViewMode& mode) { return std::string(mode.token()); },
          [](std::string_view text) -> std::optional<NativeFileViewMode> {
            auto mode = NativeFileViewMode::from_token(trim_unicode_whitespace(text));
            if (!mode || !mode->is_icon_view()) return std::nullopt;
            return mode;
          }};
}

// The per-folder view modes read as the list they are: unreadable lines
// dropped, the last line of a folder winning, at most 200, written back so.
Codec<std::string> per_folder_view_modes_text() {
  return {[](const std::string& text) { return text; },
          [](std::string_view text) -> std::optional<std::string> {
            return NativePerFolderViewModes::from_storage_value(text, native_per_folder_view_modes_capacity)
                .storage_value();
          }};
}

//-----------------------------------------------------------------------------
// [SECTION] The table
//-----------------------------------------------------------------------------

// A row for a field: `field` gives the field of the application object
// (const or not), the codec writes and reads it.
template <class T, class Field>
NativeStoredSetting stored(std::string_view key, Codec<T> codec, Field field, std::string_view read_after = {}) {
  return {key, [codec, field](const App& app) -> std::optional<std::string> { return codec.write(field(app)); },
          [codec, field](App& app, std::string_view text, const NativeSettingsRestoreInputs&) {
            if (std::optional<T> value = codec.read(text)) field(app) = std::move(*value);
          },
          read_after};
}

// A row whose stored text is taken by a feature's own apply function.
NativeStoredSetting applied(std::string_view key, std::function<std::string(const App&)> write,
                            std::function<void(App&, std::string_view)> apply) {
  return {key,
          [write](const App& app) -> std::optional<std::string> { return write(app); },
          [apply](App& app, std::string_view text, const NativeSettingsRestoreInputs&) { apply(app, text); },
          {}};
}

NativeStoredSetting section_mode(std::string_view key, std::size_t section) {
  return stored(
      key, word(native_navigation_section_mode_storage_value, native_navigation_section_mode_from_storage_value),
      [section](auto& app) -> auto& { return app.navigation_pane.navigation_section_modes[section]; });
}

std::vector<NativeStoredSetting> make_stored_settings() {
  return {
      stored(
          "native_details_column_widths", storage_value_of<NativeDetailsColumnWidths>(),
          [](auto& app) -> auto& { return app.details_columns.details_column_widths; }),
      stored(
          "native_details_column_visibility", storage_value_of<NativeDetailsColumnVisibility>(),
          [](auto& app) -> auto& { return app.details_columns.details_column_visibility; }),
      // Read only when the command line gave no valid order (restoring sets
      // the command line's order, or the default, before the walk).
      {"native_details_column_order",
       [](const App& app) -> std::optional<std::string> {
         return app.details_columns.details_column_order.to_storage_value();
       },
       [](App& app, std::string_view text, const NativeSettingsRestoreInputs& inputs) {
         if (inputs.command_line_column_order) return;
         if (auto order = NativeDetailsColumnOrder::from_storage_value(text)) {
           app.details_columns.details_column_order = *order;
         }
       },
       {}},
      applied(
          "native_quick_access_pinned_paths",
          [](const App& app) {
            return native_quick_access_pinned_paths_storage_value(app.folder_lists.quick_access_pins);
          },
          [](App& app, std::string_view text) { app.folder_lists.apply_quick_access_pinned_paths_storage(text); }),
      applied(
          "native_favorite_folder_paths",
          [](const App& app) {
            return native_quick_access_pinned_paths_storage_value(app.folder_lists.favorite_folders);
          },
          [](App& app, std::string_view text) { app.folder_lists.apply_favorite_folder_paths_storage(text); }),
      applied(
          "native_recent_folders",
          [](const App& app) { return native_recent_folder_paths_storage_value(app.folder_lists.recent_folders); },
          [](App& app, std::string_view text) { app.folder_lists.apply_recent_folders_storage(text); }),
      stored(
          "native_search_history",
          Codec<std::vector<std::string>>{native_search_history_storage_value,
                                          [](std::string_view text) -> std::optional<std::vector<std::string>> {
                                            return native_search_history_from_storage_value(text);
                                          }},
          [](auto& app) -> auto& { return app.search_box.search_history; }),
      stored(
          native_theme_mode_settings_key, theme_word(), [](auto& app) -> auto& { return app.theme.theme_mode; }),
      stored(
          "native_preferred_icon_view_mode", icon_view_token(),
          [](auto& app) -> auto& { return app.file_view.preferred_icon_view_mode; }),
      // The mode chosen for every folder: the empty text when none is. Read
      // after the per-folder modes; it sets the current mode too, and an icon
      // size becomes the preferred icon size with its grid columns.
      {"native_global_file_view_mode_v1",
       [](const App& app) -> std::optional<std::string> {
         const auto& mode = app.file_view.global_view_mode;
         return mode ? std::string(mode->token()) : std::string();
       },
       [](App& app, std::string_view text, const NativeSettingsRestoreInputs&) {
         auto mode = NativeFileViewMode::from_token(trim_unicode_whitespace(text));
         if (!mode) return;
         NativeFileViewSettings& view = app.file_view;
         view.global_view_mode = *mode;
         view.view_mode = *mode;
         if (mode->is_icon_view()) view.preferred_icon_view_mode = *mode;
         view.file_view_grid_columns = native_default_grid_columns(*mode);
       },
       native_per_folder_view_modes_settings_key},
      stored(
          "native_preview_details_split_height", positive_float(),
          [](auto& app) -> auto& { return app.right_pane.preview_details_split_height; }),
      stored(
          "native_navigation_favorites_split_height", positive_float(),
          [](auto& app) -> auto& { return app.navigation_pane.navigation_favorites_split_height; }),
      // The side panes' dragged widths, written only once dragged; a stored
      // width that is not a finite number above zero is ignored, a huge one
      // is cut to what the window allows when it is drawn.
      {"native_navigation_pane_width",
       [](const App& app) -> std::optional<std::string> {
         if (!app.layout.navigation_pane_size) return std::nullopt;
         return float_text(*app.layout.navigation_pane_size);
       },
       [](App& app, std::string_view text, const NativeSettingsRestoreInputs&) {
         if (auto width = positive_float().read(text)) app.layout.navigation_pane_size = *width;
       },
       {}},
      {"native_right_pane_width",
       [](const App& app) -> std::optional<std::string> {
         if (!app.layout.right_pane_size) return std::nullopt;
         return float_text(*app.layout.right_pane_size);
       },
       [](App& app, std::string_view text, const NativeSettingsRestoreInputs&) {
         if (auto width = positive_float().read(text)) app.layout.right_pane_size = *width;
       },
       {}},
      stored(
          "native_preview_text_font_size", positive_float(std::pair(11.0f, 32.0f)),
          [](auto& app) -> auto& { return app.right_pane.preview_text_font_size; }),
      // Written only while the width is set.
      {"native_expanded_text_preview_file_list_width",
       [](const App& app) -> std::optional<std::string> {
         const auto& width = app.right_pane.expanded_text_preview_file_list_width;
         if (!width) return std::nullopt;
         return float_text(*width);
       },
       [](App& app, std::string_view text, const NativeSettingsRestoreInputs&) {
         if (auto width = positive_float().read(text)) app.right_pane.expanded_text_preview_file_list_width = *width;
       },
       {}},
      applied(
          "native_preview_pane_visible",
          [](const App& app) { return true_or_false().write(app.right_pane.preview_pane_shown()); },
          [](App& app, std::string_view text) { app.right_pane.apply_preview_pane_visible_storage(text); }),
      applied(
          "native_details_pane_visible",
          [](const App& app) { return true_or_false().write(app.right_pane.details_pane_shown()); },
          [](App& app, std::string_view text) { app.right_pane.apply_details_pane_visible_storage(text); }),
      applied(
          "native_navigation_pane_visible",
          [](const App& app) { return true_or_false().write(app.navigation_pane.navigation_pane_visible); },
          [](App& app, std::string_view text) { app.navigation_pane.apply_navigation_pane_visible_storage(text); }),
      section_mode("native_navigation_home_section_mode", kNavigationHomeSection),
      section_mode("native_navigation_quick_access_section_mode", kNavigationQuickAccessSection),
      section_mode("native_navigation_favorites_section_mode", kNavigationFavoritesSection),
      section_mode("native_navigation_libraries_section_mode", kNavigationLibrariesSection),
      stored(
          "native_folder_options_start_location",
          word(native_folder_options_start_location_storage_value,
               native_folder_options_start_location_from_storage_value),
          [](auto& app) -> auto& { return app.folder_options.folder_options_start_location; }),
      stored(
          "native_folder_options_browse_folders",
          word(native_folder_options_browse_folders_storage_value,
               native_folder_options_browse_folders_from_storage_value),
          [](auto& app) -> auto& { return app.folder_options.folder_options_browse_folders; }),
      stored(
          "native_folder_options_privacy", options_value_of<NativeFolderOptionsPrivacyOptions>(),
          [](auto& app) -> auto& { return app.folder_options.folder_options_privacy; }),
      // Sets each flag it can read; the others keep their values.
      applied(
          "native_folder_options_view",
          [](const App& app) {
            return native_folder_options_view_storage_value(app.folder_options.folder_options_view);
          },
          [](App& app, std::string_view text) {
            native_apply_folder_options_view_storage_value(app.folder_options.folder_options_view, text);
          }),
      stored(
          native_per_folder_view_modes_settings_key, per_folder_view_modes_text(),
          [](auto& app) -> auto& { return app.file_view.per_folder_view_modes_storage; }),
      stored(
          "native_folder_options_search", options_value_of<NativeFolderOptionsSearchOptions>(),
          [](auto& app) -> auto& { return app.folder_options.folder_options_search; }),
      // Where updates come from: written only once they differ from the
      // build's own.
      {"native_update_host",
       [](const App& app) -> std::optional<std::string> {
         if (app.update.settings.host == native_update_default_host()) return std::nullopt;
         return app.update.settings.host;
       },
       [](App& app, std::string_view text, const NativeSettingsRestoreInputs&) {
         app.update.settings.host = std::string(trim_unicode_whitespace(text));
       },
       {}},
      // The status bar's link: written only once it differs from the
      // build's own; an address that is not http:// or https:// is ignored.
      {"native_web_site",
       [](const App& app) -> std::optional<std::string> {
         if (app.web_site == native_default_web_site()) return std::nullopt;
         return app.web_site;
       },
       [](App& app, std::string_view text, const NativeSettingsRestoreInputs&) {
         const std::string_view address = trim_unicode_whitespace(text);
         if (native_web_site_address_usable(address)) app.web_site = std::string(address);
       },
       {}},
      {"native_update_certificate",
       [](const App& app) -> std::optional<std::string> {
         if (!app.update.settings.extra_certificate) return std::nullopt;
         return app.update.settings.extra_certificate->string();
       },
       [](App& app, std::string_view text, const NativeSettingsRestoreInputs&) {
         const std::string_view path = trim_unicode_whitespace(text);
         if (path.starts_with('/')) app.update.settings.extra_certificate = std::filesystem::path(path);
       },
       {}},
  };
}

}  // namespace

std::span<const NativeStoredSetting> native_stored_settings() {
  static const std::vector<NativeStoredSetting> settings = make_stored_settings();
  return settings;
}

//-----------------------------------------------------------------------------
// [SECTION] Save and restore
//-----------------------------------------------------------------------------

void NativeQuillmereApp::save(platform::SettingsStore& store) { save_settings(store); }

void NativeQuillmereApp::save_settings(platform::SettingsStore& store) {
  // 1. The current folder becomes the newest recent folder.
  if (location_kind == NativeLocationKind::Folder) folder_lists.remember_recent_folder(state.current_path);
  // 2. The values, in order.
  for (const NativeStoredSetting& setting : native_stored_settings()) {
    if (std::optional<std::string> text = setting.write(*this)) store.set(setting.key, std::move(*text));
  }
  // 3. The shell writes the file after this callback.
}

void NativeQuillmereApp::restore_settings(const platform::SettingsStore& store,
                                          const std::optional<NativeDetailsColumnOrder>& command_line_column_order) {
  const NativeSettingsRestoreInputs inputs{command_line_column_order};
  details_columns.details_column_order = command_line_column_order.value_or(NativeDetailsColumnOrder{});
  const std::span<const NativeStoredSetting> settings = native_stored_settings();
  auto read = [&](const NativeStoredSetting& setting) {
    if (std::optional<std::string> text = store.get(setting.key)) setting.read(*this, *text, inputs);
  };
  for (const NativeStoredSetting& setting : settings) {
    if (!setting.read_after.empty()) continue;
    read(setting);
    for (const NativeStoredSetting& later : settings) {
      if (later.read_after == setting.key) read(later);
    }
  }
}

}  // namespace quillmere::native
