/*
 * Tries launchers in order, each as a child process whose exit status is waited for. Both kinds of
 * failure travel in one LaunchFailure: a non-zero start_errno means the program did not start, and
 * ENOENT there moves on to the next launcher. Once a launcher has run, its failure is final.
 */
#include "platform/default_application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace quillmere::platform {

std::span<const LauncherCommand> default_application_launchers() {
  // Static, so the returned span stays valid after the call.
  static const std::vector<LauncherCommand> launchers = {{"gio", "open"}, {"xdg-open"}};
  return launchers;
}

std::expected<void, LaunchFailure> run_program_and_wait(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::unexpected(LaunchFailure{EINVAL, 0});
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  // The pointers borrow from `arguments`, which must stay unchanged until the spawn returns.
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t child = 0;
  // posix_spawnp returns the error number instead of setting errno.
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::unexpected(LaunchFailure{spawned, 0});

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // The child did start, so start_errno stays 0 and no second launcher is tried.
    if (errno != EINTR) return std::unexpected(LaunchFailure{0, 128});
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  // A child killed by signal 9 is reported as 137.
  const int exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  return std::unexpected(LaunchFailure{0, exit_status});
}

std::expected<void, LaunchFailure> open_in_default_application(const std::filesystem::path& path,
                                                               std::span<const LauncherCommand> launchers) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return std::unexpected(LaunchFailure{error.value(), 0});
  // What an empty launcher list reports.
  LaunchFailure last{ENOENT, 0};
  for (const auto& launcher : launchers) {
    std::vector<std::string> arguments = launcher;
    arguments.push_back(absolute.native());
    auto launched = run_program_and_wait(arguments);
    if (launched) return {};
    last = launched.error();
    // Only a launcher that is not there makes way for the next one.
    if (last.start_errno != ENOENT) break;
  }
  return std::unexpected(last);
}

}  // namespace quillmere::platform
