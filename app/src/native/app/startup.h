#pragma once
// Start-up: the run options become the application object, which the window
// shell then runs until the window closes.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "io_error.h"
#include "native/app/native_quillmere_app.h"
#include "native/navigation/run_options.h"
#include "shell/window_shell.h"

namespace quillmere::native {

inline constexpr const char* kNativeApplicationName = "Quillmere";

// The smallest inner size the window can be made, at every text scale: the
// layout holds at it from 100 to 200 %.
inline constexpr float native_minimum_window_width = 460;
inline constexpr float native_minimum_window_height = 700;

// The shell's default options with the inner size (1680 by 1000 points when
// none is given) and the minimum inner size.
shell::WindowOptions native_window_options(const std::optional<std::pair<float, float>>& inner_size);

// The desktop's home trash ($XDG_DATA_HOME/Trash, else
// ~/.local/share/Trash), or "Trash" in the temporary folder without a home.
std::filesystem::path default_home_trash_folder();

// Builds the application object for the run options, before any window
// exists: the start folder's quick or full listing, the first tab, volumes,
// Trash, the background listing when the quick listing is shown, the view
// settings and the start location of the command line.
std::unique_ptr<NativeQuillmereApp> native_build_app(const NativeRunOptions& options);

// The whole start-up; returns when the window has closed.
Status run_native_app_with_options(NativeRunOptions options);

// "Version 1.2.32" in the interface language.
std::string native_about_version_text();
// The copied text, a line break, then "Copied to the clipboard.".
std::string copy_as_path_toast_message(const std::string& copied_text);

}  // namespace quillmere::native
