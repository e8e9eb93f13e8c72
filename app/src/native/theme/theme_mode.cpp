/*
 * Maps the words for a theme mode to the enum and back, and settles which mode is drawn. The
 * stored reader adds the words for following the system and hands the rest to the command-line
 * reader. Each word written for storage is one the stored reader accepts, so a saved choice reads
 * back unchanged.
 */
#include "native/theme/theme_mode.h"

#include <string>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {
namespace {

std::string normalized_word(std::string_view text) { return ascii_lower(trim_unicode_whitespace(text)); }

}  // namespace

std::optional<NativeWindows11ThemeMode> native_theme_mode_from_cli_value(std::string_view text) {
  const std::string word = normalized_word(text);
  if (word == "light") return NativeWindows11ThemeMode::Light;
  if (word == "dark") return NativeWindows11ThemeMode::Dark;
  if (word == "contrast" || word == "highcontrast" || word == "high-contrast" || word == "contrast-theme") {
    return NativeWindows11ThemeMode::HighContrast;
  }
  return std::nullopt;
}

NativeStoredThemeMode native_theme_mode_from_storage_value(std::string_view stored) {
  const std::string word = normalized_word(stored);
  if (word == "auto" || word == "system" || word == "default" || word == "current" || word == "current-system") {
    return {.readable = true, .mode = std::nullopt};
  }
  if (auto mode = native_theme_mode_from_cli_value(word)) return {.readable = true, .mode = mode};
  // Kept apart from the result for "system" by the flag alone, as the mode is absent in both.
  return {.readable = false, .mode = std::nullopt};
}

std::string_view native_theme_mode_storage_value(std::optional<NativeWindows11ThemeMode> mode) {
  if (!mode) return "system";
  switch (*mode) {
    case NativeWindows11ThemeMode::Light: return "light";
    case NativeWindows11ThemeMode::Dark: return "dark";
    case NativeWindows11ThemeMode::HighContrast: return "high-contrast";
  }
  // Reached only by a value outside the enum.
  return "system";
}

NativeWindows11ThemeMode native_toggled_theme_mode(std::optional<NativeWindows11ThemeMode> mode) {
  // An absent optional compares unequal to Dark, so toggling while following the system sets an
  // explicit Dark.
  return mode == NativeWindows11ThemeMode::Dark ? NativeWindows11ThemeMode::Light : NativeWindows11ThemeMode::Dark;
}

NativeWindows11ThemeMode native_effective_theme_mode(std::optional<NativeWindows11ThemeMode> mode,
                                                     bool system_increase_contrast, bool system_prefers_dark) {
  if (mode) return *mode;
  // Tested before the dark preference, so a desktop reporting both gets high contrast.
  if (system_increase_contrast) return NativeWindows11ThemeMode::HighContrast;
  return system_prefers_dark ? NativeWindows11ThemeMode::Dark : NativeWindows11ThemeMode::Light;
}

}  // namespace quillmere::native
