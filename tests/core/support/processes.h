#pragma once
// Running part of a test in another process: a child that may be killed
// mid-operation (SIGKILL, as a crash would end it), and the part of a test
// that must run as an ordinary user, since root ignores permission bits.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

extern char** environ;

namespace quillmere::testing {

struct ChildEnd {
  bool killed = false;  // by SIGKILL
  int exit_code = -1;   // when it exited
};

// Runs `body` in a forked child; the child exits with 0 when `body` returns.
inline ChildEnd run_in_child(const std::function<void()>& body) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildEnd end;
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  return end;
}

// The user (and group) the unprivileged part of a test runs as.
inline constexpr unsigned unprivileged_id = 65534;

// The unprivileged part of a test is the same test run again through
// setpriv, told by these variables which folder its fixture is in.
inline constexpr const char* unprivileged_part_variable = "QUILLMERE_TEST_UNPRIVILEGED_FOLDER";

inline bool is_unprivileged_part() { return std::getenv(unprivileged_part_variable) != nullptr; }
inline std::filesystem::path unprivileged_part_folder() { return std::getenv(unprivileged_part_variable); }

// Gives the whole fixture to the unprivileged user.
inline void give_to_unprivileged_user(const std::filesystem::path& root) {
  std::error_code ec;
  ::lchown(root.c_str(), unprivileged_id, unprivileged_id);
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    ::lchown(it->path().c_str(), unprivileged_id, unprivileged_id);
  }
}

// Runs the current test again as the unprivileged user (setpriv), where
// `folder` holds its fixture; the test then calls its unprivileged part.
// Returns that run's exit status (0 when all its expectations held). As an
// ordinary user already, `part` simply runs here. -1: setpriv is missing.
inline int run_unprivileged_part(const std::filesystem::path& folder,
                                 const std::function<void(const std::filesystem::path&)>& part) {
  if (::geteuid() != 0) {
    part(folder);
    return ::testing::Test::HasFailure() ? 1 : 0;
  }
  give_to_unprivileged_user(folder);
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string id = std::to_string(unprivileged_id);
  std::string user = "--reuid=" + id, group = "--regid=" + id;
  std::string setpriv = "setpriv", clear = "--clear-groups", end = "--";
  char* argv[] = {setpriv.data(), user.data(), group.data(),  clear.data(),
                  end.data(),     self.data(), filter.data(), nullptr};
  ::setenv(unprivileged_part_variable, folder.c_str(), 1);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, "setpriv", nullptr, nullptr, argv, environ);
  ::unsetenv(unprivileged_part_variable);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace quillmere::testing
