#pragma once
// The window's theme mode and its command-line and stored words. An absent
// mode follows the system.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillmere::native {

enum class NativeWindows11ThemeMode : std::uint8_t { Light = 0, Dark = 1, HighContrast = 2 };

inline constexpr std::string_view native_theme_mode_settings_key = "native_theme_mode";

// "light", "dark", or "contrast", "highcontrast", "high-contrast",
// "contrast-theme" (trimmed, any ASCII case); anything else gives none.
std::optional<NativeWindows11ThemeMode> native_theme_mode_from_cli_value(std::string_view text);

// A stored value: unreadable (keep the default), follow the system, or a mode.
struct NativeStoredThemeMode {
  bool readable = false;
  std::optional<NativeWindows11ThemeMode> mode;  // absent: follow the system
};

// "auto", "system", "default", "current", "current-system" follow the system;
// otherwise the command-line words decide and anything else is unreadable.
NativeStoredThemeMode native_theme_mode_from_storage_value(std::string_view stored);

// "light", "dark", "high-contrast", or "system" for an absent mode.
std::string_view native_theme_mode_storage_value(std::optional<NativeWindows11ThemeMode> mode);

// ToggleThemeMode: Light from Dark, Dark from everything else.
NativeWindows11ThemeMode native_toggled_theme_mode(std::optional<NativeWindows11ThemeMode> mode);

// The mode the window draws in: an explicit mode as it is; following the
// system, high contrast when the system asks for more contrast, else dark or
// light as the desktop prefers.
NativeWindows11ThemeMode native_effective_theme_mode(std::optional<NativeWindows11ThemeMode> mode,
                                                     bool system_increase_contrast, bool system_prefers_dark);

}  // namespace quillmere::native
