#pragma once
// Opening a file, folder, archive or application in the desktop's default
// application for it: "gio open PATH", or "xdg-open PATH" where gio is not
// installed. The launcher is started directly with an argument list (never
// through a shell), with standard input, output and error on /dev/null, and
// waited for; it returns once the application has been started.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quillmere::platform {

// Why a launch did not succeed: the launcher could not be started (its
// errno), or it ran and exited unsuccessfully.
struct LaunchFailure {
  int start_errno = 0;  // non-zero: not started
  int exit_status = 0;  // the exit status, or 128 + signal number

  bool started() const { return start_errno == 0; }
};

// One way to launch: the program and the arguments that come before the path.
using LauncherCommand = std::vector<std::string>;

// gio open, then xdg-open.
std::span<const LauncherCommand> default_application_launchers();

// Runs the first launcher that can be started (a launcher that is not
// installed is skipped) with the path made absolute, so that the path can
// never be read as an option.
std::expected<void, LaunchFailure> open_in_default_application(
    const std::filesystem::path& path, std::span<const LauncherCommand> launchers = default_application_launchers());

// Starts the program (looked up in PATH when it has no "/") with `arguments`
// and waits for it; the standard streams are /dev/null.
std::expected<void, LaunchFailure> run_program_and_wait(const std::vector<std::string>& arguments);

}  // namespace quillmere::platform
