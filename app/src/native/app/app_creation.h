#pragma once
// The creator the window shell calls once, before the first frame: it
// prepares the interface (fonts, visuals, text scale), applies the stored
// settings and the command line's pins, and the start-location rule.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "native/app/native_quillmere_app.h"
#include "native/navigation/details_columns.h"
#include "native/theme/theme_mode.h"
#include "platform/settings_store.h"
#include "shell/window_shell.h"

namespace quillmere::native {

// The run options the creator keeps.
struct NativeAppCreatorOptions {
  std::vector<std::filesystem::path> quick_access_pins;
  std::optional<NativeDetailsColumnOrder> initial_details_column_order;
  float text_scale = 1.0f;
  bool text_scale_from_command_line = false;
  bool initial_path_is_default = true;
  std::optional<NativeWindows11ThemeMode> theme_mode;
};

// Steps that touch only the object: stored settings (or, without a store,
// only the column order), the command-line pins, the start-location rule.
void native_apply_creation_settings(NativeQuillmereApp& app, const NativeAppCreatorOptions& options,
                                    const platform::SettingsStore* store);

// The interface fonts of this run (its language's texts, at its text scale),
// built on the shell's font thread while the window is made
// (shell::WindowOptions::prepare_fonts). The creator then finds them built.
std::function<void(ImFontAtlas&)> native_font_preparation(const NativeAppCreatorOptions& options);

std::unique_ptr<shell::WindowApp> native_create_app(std::unique_ptr<NativeQuillmereApp> app,
                                                       const NativeAppCreatorOptions& options,
                                                       shell::WindowCreationContext& context);

}  // namespace quillmere::native
