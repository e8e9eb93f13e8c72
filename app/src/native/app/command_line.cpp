/*
 * Turns the process arguments and two environment variables into the options the application
 * starts with. Each argument is tried in a fixed order: location words, plain switches, options
 * that carry a value, and last the start folder, for which only the first argument left over
 * counts. The environment is asked after the argument loop, so a value applied from there acts on
 * top of the command line. The process entry point only collects argv, the working directory and
 * getenv, then passes them as parameters to the function that does the work.
 */
#include "native/app/command_line.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "native/navigation/window_size.h"
#include "native/theme/text_scale.h"
#include "native/theme/theme_mode.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

enum class ValueOption { ViewMode, GroupBy, ColumnOrder, WindowSize, WindowPosition, Theme, TextScale, QuickAccessPin };

struct ValueForms {
  ValueOption option;
  std::array<std::string_view, 2> next_argument;  // empty entries unused
  // Both entries must be filled. An empty prefix matches every text in starts_with, and unlike
  // next_argument this array is searched without skipping empty entries.
  std::array<std::string_view, 2> with_equals;
};

// The order of the rows does not matter: each prefix ends in "=", so none is the beginning of
// another. A bare word listed here hides a folder of the same name, which can still be given as
// "./window-size".
constexpr std::array<ValueForms, 8> kValueOptions = {{
    {ValueOption::ViewMode, {"--view-mode", ""}, {"--view-mode=", "view-mode="}},
    {ValueOption::GroupBy, {"--group-by", ""}, {"--group-by=", "group-by="}},
    {ValueOption::ColumnOrder, {"--column-order", ""}, {"--column-order=", "column-order="}},
    {ValueOption::WindowSize, {"--window-size", "window-size"}, {"--window-size=", "window-size="}},
    {ValueOption::WindowPosition, {"--window-position", ""}, {"--window-position=", "window-position="}},
    {ValueOption::Theme, {"--theme", ""}, {"--theme=", "theme="}},
    {ValueOption::TextScale, {"--text-scale", "text-scale"}, {"--text-scale=", "text-scale="}},
    {ValueOption::QuickAccessPin, {"--quick-access-pin", ""}, {"--quick-access-pin=", "quick-access-pin="}},
}};

// Compares the whole argument, case included. "home" yields Home, while "Home" and "./home" yield
// none and can go on to become the start folder.
std::optional<NativeLocationKind> location_word(std::string_view word) {
  for (std::string_view home : {"home", "--home", "win-e", "--win-e", "windows-e", "--windows-e"}) {
    if (word == home) return NativeLocationKind::Home;
  }
  if (word == "gallery" || word == "--gallery") return NativeLocationKind::Gallery;
  if (word == "thispc" || word == "this-pc" || word == "--this-pc") return NativeLocationKind::ThisPc;
  if (word == "network" || word == "--network") return NativeLocationKind::Network;
  if (word == "trash" || word == "--trash") return NativeLocationKind::Trash;
  return std::nullopt;
}

// `raw` is the argument's bytes; pins taken from the next argument keep them.
void apply_value(NativeRunOptions& options, ValueOption option, std::string_view value, const std::string* raw) {
  // View mode, group key and text scale keep their earlier setting when the value is not
  // recognised. Column order, window size, position and theme store whatever the parser returns,
  // so a later bad value also replaces an earlier good one.
  switch (option) {
    case ValueOption::ViewMode:
      if (auto mode = NativeFileViewMode::from_cli_value(value)) options.initial_view_mode = *mode;
      break;
    case ValueOption::GroupBy:
      if (auto key = NativeGroupKey::from_cli_value(value)) options.initial_group_key = *key;
      break;
    case ValueOption::ColumnOrder:
      options.initial_details_column_order = NativeDetailsColumnOrder::from_storage_value(value);
      break;
    case ValueOption::WindowSize:
      options.window_inner_size = native_window_inner_size_from_cli_value(value);
      break;
    case ValueOption::WindowPosition:
      options.window_position = native_window_position_from_cli_value(value);
      break;
    case ValueOption::Theme:
      options.theme_mode = native_theme_mode_from_cli_value(value);
      break;
    case ValueOption::TextScale:
      if (auto scale = native_windows11_text_scale_from_cli_value(value)) {
        options.text_scale = *scale;
        options.text_scale_from_command_line = true;
      }
      break;
    case ValueOption::QuickAccessPin:
      // Pins add up in argument order, where a repeated option of another kind overwrites. `raw`
      // is null for the "=" form, which has only the text after the prefix.
      options.quick_access_pins.emplace_back(raw != nullptr ? *raw : std::string(value));
      break;
  }
}

// A relative start folder is read against the working directory, so that
// the address, the title and Up work on the folder itself ("Documents" has a
// parent). Without a readable working directory it stays as given.
std::filesystem::path absolute_start_folder(const std::filesystem::path& given,
                                            const std::optional<std::filesystem::path>& current_directory) {
  // An empty path must leave here unjoined, or it would turn into the working directory itself.
  if (given.is_absolute() || given.empty() || !current_directory) return given;
  // Works on the text alone, without asking the disk. "/srv/data" with "../music/" becomes
  // "/srv/music/", and the trimming below makes it "/srv/music". The size test there keeps the
  // root "/" from being trimmed to nothing.
  std::filesystem::path joined = (*current_directory / given).lexically_normal();
  // "Documents/" and "." leave a trailing separator behind.
  std::string text = joined.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return std::filesystem::path(std::move(text));
}

}  // namespace

NativeRunOptions native_run_options_from_arguments(const std::vector<std::string>& arguments,
                                                   const std::optional<std::filesystem::path>& current_directory,
                                                   const NativeEnvironmentLookup& environment) {
  NativeRunOptions options;
  options.initial_path = current_directory.value_or(std::filesystem::path("/"));
  bool path_given = false;
  bool location_given = false;

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& raw = arguments[i];
    // Words are matched on the converted text, but the start folder is built from `raw`, because a
    // file name need not be valid UTF-8.
    std::string text = lossy_utf8(raw);

    if (std::optional<NativeLocationKind> location = location_word(text)) {
      // The last location word wins, and initial_path is left as it is, so both can be set.
      options.initial_location = *location;
      location_given = true;
      continue;
    }
    if (text == "high-contrast" || text == "--high-contrast" || text == "contrast-theme" ||
        text == "--contrast-theme") {
      // Writes the same field as the theme option, so whichever comes later decides.
      options.theme_mode = NativeWindows11ThemeMode::HighContrast;
      continue;
    }
    if (text == "map-network-drive" || text == "--map-network-drive") {
      options.open_map_network_drive_dialog = true;
      continue;
    }
    if (text == "disconnect-network-drive" || text == "--disconnect-network-drive") {
      options.open_disconnect_network_drive_dialog = true;
      continue;
    }

    bool matched = false;
    bool stop = false;
    for (const ValueForms& forms : kValueOptions) {
      for (std::string_view word : forms.next_argument) {
        if (word.empty() || text != word) continue;
        matched = true;
        if (i + 1 >= arguments.size()) {
          stop = true;  // no value follows: the option is ignored and reading ends
        } else {
          // The next argument is consumed unseen: in "--theme --gallery" the second word is the
          // theme's value and opens no gallery.
          ++i;
          apply_value(options, forms.option, lossy_utf8(arguments[i]), &arguments[i]);
        }
        break;
      }
      if (matched) break;
      for (std::string_view prefix : forms.with_equals) {
        if (!text.starts_with(prefix)) continue;
        matched = true;
        // "--theme=" with nothing behind it passes an empty value on to the parser.
        apply_value(options, forms.option, std::string_view(text).substr(prefix.size()), nullptr);
        break;
      }
      if (matched) break;
    }
    if (stop) break;
    if (matched) continue;

    if (!path_given) {
      options.initial_path = absolute_start_folder(std::filesystem::path(raw), current_directory);
      path_given = true;
    }
  }
  // Stays true when only other options were given, such as a theme or a pin.
  options.initial_path_is_default = !path_given && !location_given;

  auto override_with = [&](const char* name, auto apply) {
    std::optional<std::string> value = environment(name);
    // A value that is not valid UTF-8 is ignored. The options are moved into `apply`, so it has to
    // hand the complete set back.
    if (value && is_valid_utf8(*value)) options = apply(std::move(options), *value);
  };
  override_with("QUILLMERE_INITIAL_VIEW_MODE", NativeRunOptions::with_initial_view_mode_value);
  override_with("QUILLMERE_INITIAL_GROUP_KEY", NativeRunOptions::with_initial_group_key_value);
  return options;
}

NativeRunOptions native_run_options_from_process(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  std::error_code error;
  // The error_code overload reports a failure, such as a deleted working directory, instead of
  // throwing.
  std::filesystem::path current = std::filesystem::current_path(error);
  std::optional<std::filesystem::path> current_directory;
  if (!error) current_directory = std::move(current);
  return native_run_options_from_arguments(arguments, current_directory, [](const char* name) {
    // getenv returns null for an unset name, and a std::string must not be built from null.
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  });
}

}  // namespace quillmere::native
