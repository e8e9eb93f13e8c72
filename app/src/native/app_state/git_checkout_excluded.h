#pragma once
// The items a sparse Git checkout leaves off the disk, found with the git
// program, and the placeholder entries of one folder built from them.
//
// A browsed repository is not trusted: git runs through the platform's
// process runner (argument list, standard input from /dev/null, a time
// limit) with the system configuration ignored, core.fsmonitor forced off
// (a repository's own configuration could name a program for it to run) and
// paths read literally, never as pathspec patterns. safe.directory is never
// widened, so git refuses repositories of other users, which then count as
// none. No git, no repository or a failing command means no placeholders.
//
// The functions keep no state; any thread may call them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"

namespace quillmere::native {

// How long one git command may run before it counts as failed.
inline constexpr std::chrono::seconds native_git_command_time_limit{20};

// Runs "git -C <folder> <arguments...>" once, in the folder or, when it does
// not exist, its nearest existing ancestor. None when git is not installed
// or the command does not succeed; any other failure to start git is an error.
Result<std::optional<std::string>> native_git_command_output(const std::filesystem::path& folder,
                                                             const std::vector<std::string>& arguments);

struct NativeGitCheckoutExcludedRepositoryRecord {
  std::string relative_path;  // from the top level, "/" between components, no trailing "/"
  bool is_directory = false;
  bool operator==(const NativeGitCheckoutExcludedRepositoryRecord&) const = default;
};

struct NativeGitCheckoutExcludedRepositoryCache {
  std::filesystem::path top_level;  // canonical when that succeeds
  // The skip-worktree entries of the index, then the contents of its sparse
  // directories, in the order found.
  std::vector<NativeGitCheckoutExcludedRepositoryRecord> records;

  // None when the path is in no working copy, git is missing or the working
  // copy does not use sparse checkout.
  static Result<std::optional<NativeGitCheckoutExcludedRepositoryCache>> load_for_path(
      const std::filesystem::path& path);

  bool operator==(const NativeGitCheckoutExcludedRepositoryCache&) const = default;
};

// The records of the tree of HEAD under the sparse directories (recursive,
// each record once).
Result<std::vector<NativeGitCheckoutExcludedRepositoryRecord>> native_git_tree_records_for_sparse_directories(
    const std::filesystem::path& top_level, const std::vector<std::string>& sparse_directories);

// The placeholders of the folder's direct children, from a loaded cache,
// without running git: each excluded child once, in the order of the first
// record naming it; a child that exists on disk gets none.
std::vector<FileEntry> native_git_checkout_excluded_repository_entries_for_path(
    const NativeGitCheckoutExcludedRepositoryCache& cache, const std::filesystem::path& folder);

// The placeholders of a folder; for a folder that is not on disk, its
// contents in the commit HEAD names.
Result<std::vector<FileEntry>> native_git_checkout_excluded_entries_for_path(const std::filesystem::path& folder);

// The canonical form of a path that may not exist: its nearest existing
// ancestor made canonical, with the missing components put back.
std::filesystem::path native_logical_canonical_path(const std::filesystem::path& path);

}  // namespace quillmere::native
