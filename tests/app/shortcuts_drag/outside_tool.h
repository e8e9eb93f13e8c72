/*
 * Lets a test compare its own results with those of an installed program. A test first asks
 * find_outside_tool for the path and can skip itself when there is none, then passes that path as
 * the first argument to run_outside_tool, and may split the captured text with report_fields.
 */
#pragma once
// Runs an outside program as an oracle: an argument list (no shell), its
// standard output captured, standard error discarded.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace quillmere::testing {

struct OutsideToolRun {
  int status = -1;
  std::string output;
};

// Blocks until the program closes its output and exits. The status is its exit code, or -1 if the
// pipe or the start failed or a signal ended it.
inline OutsideToolRun run_outside_tool(const std::vector<std::string>& arguments) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  std::vector<char*> argv;
  // The pointers borrow from arguments, which outlives the spawn call.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  OutsideToolRun run;
  char buffer[4096];
  // The parent's write end must be closed before this loop, or read would never report the end.
  // Reading comes before waitpid because a child that fills the pipe would block and never exit.
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  // Without a child there is nothing to wait for.
  if (spawned != 0) return run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The program's path when it is installed.
inline std::optional<std::string> find_outside_tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

// "Key : value" lines of a report, trimmed, in order (tabs align them).
inline std::vector<std::pair<std::string, std::string>> report_fields(const std::string& output) {
  std::vector<std::pair<std::string, std::string>> fields;
  std::istringstream lines(output);
  std::string line;
  const auto trim = [](std::string text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    // Blank text needs its own answer, because substr would throw for a start of npos.
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  };
  while (std::getline(lines, line)) {
    // Splits at the first colon, so a value may contain more: "Icon location : C:\x" gives "C:\x".
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    fields.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  }
  return fields;
}

}  // namespace quillmere::testing
