#pragma once
// Real Git repositories for the tests of the Git checkout-excluded view,
// built with the git program and no configuration of this machine.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/support/temp_folder.h"
#include "platform/process_runner.h"

namespace quillmere::native::testing::git_fixture {

namespace fs = std::filesystem;
using quillmere::testing::TempFolder;

inline bool git_installed() {
  auto outcome = platform::run_process({.arguments = {"git", "--version"}});
  return outcome && outcome->succeeded();
}

// Runs git for building a fixture, with no configuration of this machine.
inline void git(const fs::path& folder, std::vector<std::string> arguments) {
  platform::ProcessRequest request;
  request.arguments = {"git", "-C", folder.string()};
  request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
  request.environment = {{"GIT_CONFIG_GLOBAL", "/dev/null"}, {"GIT_CONFIG_NOSYSTEM", "1"},
                         {"GIT_AUTHOR_NAME", "Test"},        {"GIT_AUTHOR_EMAIL", "test@example.invalid"},
                         {"GIT_COMMITTER_NAME", "Test"},     {"GIT_COMMITTER_EMAIL", "test@example.invalid"}};
  request.time_limit = std::chrono::seconds(30);
  auto outcome = platform::run_process(request);
  ASSERT_TRUE(outcome.has_value());
  ASSERT_TRUE(outcome->succeeded()) << outcome->standard_error;
}

// A repository with README, src/deep/b.c, docs/a.md, docs/guide/intro.md,
// other/c.txt and a folder whose name reads as pathspec magic.
inline fs::path committed_repository(const TempFolder& temp, const std::string& name) {
  const fs::path repo = temp.folder(name);
  temp.file(name + "/README", "r");
  temp.file(name + "/src/deep/b.c", "b");
  temp.file(name + "/docs/a.md", "a");
  temp.file(name + "/docs/guide/intro.md", "i");
  temp.file(name + "/other/c.txt", "c");
  temp.file(name + "/:(top)src/hidden.txt", "h");
  git(repo, {"init", "-q"});
  git(repo, {"add", "-A"});
  git(repo, {"commit", "-q", "-m", "start"});
  return repo;
}

// Only src is checked out; the rest are sparse directories of a sparse index.
inline fs::path sparse_index_repository(const TempFolder& temp) {
  const fs::path repo = committed_repository(temp, "cone");
  git(repo, {"sparse-checkout", "init", "--cone", "--sparse-index"});
  git(repo, {"sparse-checkout", "set", "src"});
  return repo;
}

// README and src are checked out; every other file has the skip-worktree bit.
inline fs::path skip_worktree_repository(const TempFolder& temp) {
  const fs::path repo = committed_repository(temp, "plain");
  git(repo, {"sparse-checkout", "set", "--no-cone", "/README", "/src/"});
  return repo;
}

}  // namespace quillmere::native::testing::git_fixture

#define SKIP_WITHOUT_GIT() \
  if (!::quillmere::native::testing::git_fixture::git_installed()) GTEST_SKIP() << "git is not installed"
