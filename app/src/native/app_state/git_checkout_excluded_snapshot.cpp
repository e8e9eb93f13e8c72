/*
 * Keeps one folder's excluded entries together with the repository records behind them, so later
 * questions can often be answered without running git again. Taking the snapshot loads the records
 * once; the other functions check a path against it or build the entries of a folder entered from
 * it. Existence is read from the disk at each call, so an item that has appeared since the
 * snapshot no longer counts as excluded.
 */
#include "native/app_state/git_checkout_excluded_snapshot.h"

#include <algorithm>

#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

bool exists_following_links(const fs::path& path) { return platform::read_path_metadata(path, true).has_value(); }

}  // namespace

Result<NativeGitCheckoutExcludedEntriesSnapshot> native_git_checkout_excluded_entries_snapshot(const fs::path& folder) {
  auto repository = NativeGitCheckoutExcludedRepositoryCache::load_for_path(folder);
  if (!repository) return std::unexpected(repository.error());
  NativeGitCheckoutExcludedEntriesSnapshot snapshot;
  snapshot.folder = folder;
  // Without a sparse checkout the snapshot is still a success, with no entries and no repository.
  // The entries are built before the records are moved into the snapshot below.
  if (*repository) snapshot.entries = native_git_checkout_excluded_repository_entries_for_path(**repository, folder);
  snapshot.in_sparse_checkout = repository->has_value();
  snapshot.repository = std::move(*repository);
  return snapshot;
}

bool native_git_checkout_excluded_snapshot_has_path(const NativeGitCheckoutExcludedEntriesSnapshot& snapshot,
                                                    bool show_git_checkout_excluded, const fs::path& path) {
  if (!show_git_checkout_excluded || exists_following_links(path)) return false;
  return std::any_of(snapshot.entries.begin(), snapshot.entries.end(),
                     [&](const FileEntry& entry) { return paths_equal(entry.path(), path); });
}

bool native_git_checkout_excluded_folder_is_virtual(const NativeGitCheckoutExcludedEntriesSnapshot& snapshot,
                                                    const fs::path& folder) {
  return !exists_following_links(folder) && snapshot.in_sparse_checkout;
}

Result<std::vector<FileEntry>> native_git_checkout_excluded_virtual_folder_entries(
    const NativeGitCheckoutExcludedEntriesSnapshot& current, bool show_git_checkout_excluded, const fs::path& target) {
  if (!show_git_checkout_excluded || exists_following_links(target)) return std::vector<FileEntry>{};
  if (!current.in_sparse_checkout || !current.repository) return std::vector<FileEntry>{};
  std::vector<FileEntry> entries =
      native_git_checkout_excluded_repository_entries_for_path(*current.repository, target);
  // The records in memory are tried first. Only when they name no child of the target is git run
  // again, which can also list the folder from HEAD.
  if (!entries.empty()) return entries;
  return native_git_checkout_excluded_entries_for_path(target);
}

std::vector<fs::path> native_paths_excluding_git_checkout_excluded(
    std::span<const fs::path> paths, const NativeGitCheckoutExcludedEntriesSnapshot& snapshot,
    bool show_git_checkout_excluded) {
  std::vector<fs::path> kept;
  for (const fs::path& path : paths) {
    // With the option off this test is false for every path, so the whole list is kept in its
    // order.
    if (!native_git_checkout_excluded_snapshot_has_path(snapshot, show_git_checkout_excluded, path)) {
      kept.push_back(path);
    }
  }
  return kept;
}

std::string native_git_checkout_excluded_type_label() { return native_text("git.checkout_excluded.type"); }

IoError native_git_checkout_excluded_blocked_error() {
  // The message takes its state word from the type label, so a change to that text reaches both.
  const std::string state = native_git_checkout_excluded_type_label();
  return IoError::make(ErrorKind::InvalidInput,
                       native_format_text("git.checkout_excluded.blocked", {{"state", state}}));
}

}  // namespace quillmere::native
