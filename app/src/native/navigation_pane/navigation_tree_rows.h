#pragma once
// The folder tree's rows: the key they are built for, the snapshot of the
// last rows, and the builder (the core rows with display labels).

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/app_state/git_checkout_excluded.h"

namespace quillmere::native {

// Everything the rows depend on; paths compare component by component.
struct NativeNavigationTreeRowsLoadKey {
  std::filesystem::path tree_root;
  std::filesystem::path current_folder;
  std::vector<std::filesystem::path> expanded_tree_paths;  // order counts
  bool show_git_checkout_excluded = false;
  bool show_hidden = false;
  bool hide_protected_os_files = true;
  // Raised by a refresh: the same folders read again.
  std::uint64_t refresh_generation = 0;
  // The sparse checkout's record of the current folder's repository, while
  // its Git checkout-excluded items are shown: the rows of the folders it
  // left out join the tree. Compared by identity: every snapshot of the
  // window's makes a new one.
  std::shared_ptr<const NativeGitCheckoutExcludedRepositoryCache> git_repository;

  bool operator==(const NativeNavigationTreeRowsLoadKey&) const = default;
};

struct NativeNavigationTreeRowsSnapshot {
  NativeNavigationTreeRowsLoadKey key;
  std::vector<FolderTreeRow> rows;
};

struct NativeNavigationTreeRowsLoadResult {
  NativeNavigationTreeRowsLoadKey key;
  Result<std::vector<FolderTreeRow>> rows;
};

// Tree rows go at most this deep below the root.
inline constexpr std::uint64_t kNavigationTreeMaxDepth = 24;

// The rows of the key: read from disk (only the expanded folders), labels
// with Hangul syllables precomposed; with the Git items shown, the folders
// the sparse checkout left out among their parents' children, in the tree's
// order (no git runs here: the key carries the record).
Result<std::vector<FolderTreeRow>> native_navigation_folder_tree_rows(const NativeNavigationTreeRowsLoadKey& key);

// The folders below `folder` that the checkout left out and the view options
// show, as tree rows at `depth`.
std::vector<FolderTreeRow> native_git_checkout_excluded_navigation_child_folder_rows(
    const NativeNavigationTreeRowsLoadKey& key, const NativeGitCheckoutExcludedRepositoryCache& repository,
    const std::filesystem::path& folder, std::uint64_t depth);

}  // namespace quillmere::native
