#pragma once
// The window's view of the Git checkout-excluded items: the placeholders of
// one folder kept as a snapshot, the test whether a path is a placeholder,
// the entries of a virtual folder that exists only in Git, and the texts of
// placeholders and of the error that blocks file actions on them.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/app_state/git_checkout_excluded.h"

namespace quillmere::native {

struct NativeGitCheckoutExcludedEntriesSnapshot {
  std::filesystem::path folder;
  std::vector<FileEntry> entries;
  std::optional<NativeGitCheckoutExcludedRepositoryCache> repository;
  bool in_sparse_checkout = false;  // exactly when `repository` is present
};

// The snapshot of a folder: its repository's record (git runs here) and the
// folder's placeholders; git's errors are returned.
Result<NativeGitCheckoutExcludedEntriesSnapshot> native_git_checkout_excluded_entries_snapshot(
    const std::filesystem::path& folder);

// Whether the path is one of the snapshot's placeholders: never when the
// option is off or the path exists on disk (a real item of the same name
// wins), else when the snapshot lists exactly this path.
bool native_git_checkout_excluded_snapshot_has_path(const NativeGitCheckoutExcludedEntriesSnapshot& snapshot,
                                                    bool show_git_checkout_excluded, const std::filesystem::path& path);

// Whether `folder`, shown as a folder, is a virtual one: not on disk and its
// snapshot in a sparse checkout.
bool native_git_checkout_excluded_folder_is_virtual(const NativeGitCheckoutExcludedEntriesSnapshot& snapshot,
                                                    const std::filesystem::path& folder);

// The placeholders to show when `target` is opened from the folder of
// `current`: none when the option is off, the target exists on disk or the
// snapshot is in no sparse checkout (then `target` is no virtual folder);
// else the repository's records for it, or its contents in HEAD.
Result<std::vector<FileEntry>> native_git_checkout_excluded_virtual_folder_entries(
    const NativeGitCheckoutExcludedEntriesSnapshot& current, bool show_git_checkout_excluded,
    const std::filesystem::path& target);

// The selected paths without the snapshot's placeholders, in order: what the
// clipboard and drags carry.
std::vector<std::filesystem::path> native_paths_excluding_git_checkout_excluded(
    std::span<const std::filesystem::path> paths, const NativeGitCheckoutExcludedEntriesSnapshot& snapshot,
    bool show_git_checkout_excluded);

// "Not checked out": the type text and the metadata line of a placeholder.
std::string native_git_checkout_excluded_type_label();

// InvalidInput "Not checked out. Check out this Git item locally before
// using file actions." (localised, like the status line it also becomes).
IoError native_git_checkout_excluded_blocked_error();

}  // namespace quillmere::native
