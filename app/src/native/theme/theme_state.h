#pragma once
// The window's theme and text scale as the command line and the stored
// settings leave them.

#include <optional>

#include "native/theme/theme_mode.h"

namespace quillmere::native {

struct NativeThemeState {
  std::optional<NativeWindows11ThemeMode> theme_mode;  // absent: follow the system
  float text_scale = 1.0f;
  bool text_scale_from_command_line = false;
};

}  // namespace quillmere::native
