#pragma once
// What the window keeps of the Git checkout-excluded view: the snapshot of
// the current folder's placeholders, made on a background job (git never
// runs on the interface thread), the placeholders as the displayed entries
// take them, and the job it awaits.
//
// A snapshot describes one folder; when the window's folder changes the
// snapshot no longer counts and a job for the new folder starts. Until its
// result arrives the folder shows no placeholders. A failed snapshot is
// kept as its error for that folder until something clears the view.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/app_state/awaited_job.h"
#include "native/app_state/git_checkout_excluded_snapshot.h"
#include "native/file_list/listing/folder_entries.h"
#include "platform/background_job.h"

namespace quillmere::native {

struct NativeGitCheckoutExcludedSnapshotJobResult {
  std::filesystem::path folder;
  Result<NativeGitCheckoutExcludedEntriesSnapshot> snapshot;
  // Whether the folder was on disk when the job looked.
  bool folder_on_disk = true;
  // For a folder that is not on disk: its placeholders, from the
  // repository's records or else from the tree of HEAD.
  std::vector<FileEntry> virtual_folder_entries;
};

// Makes the folder's snapshot on a thread of its own and sends it, then
// calls `wake`. A cancelled job sends nothing.
void native_start_git_checkout_excluded_snapshot_job(std::filesystem::path folder,
                                                     platform::Sender<NativeGitCheckoutExcludedSnapshotJobResult> sender,
                                                     platform::SharedCancelFlag cancel,
                                                     std::function<void()> wake = {});

// The job's work, on the calling thread.
NativeGitCheckoutExcludedSnapshotJobResult native_git_checkout_excluded_snapshot_job_result(
    const std::filesystem::path& folder);

struct NativeGitCheckoutExcludedViewState {
  std::optional<NativeGitCheckoutExcludedEntriesSnapshot> git_checkout_excluded_snapshot;
  // The snapshot's repository record, shared with the folder tree's builds.
  std::shared_ptr<const NativeGitCheckoutExcludedRepositoryCache> repository;
  bool folder_on_disk = true;  // of the snapshot's folder
  // The placeholders of the snapshot, as the displayed entries take them,
  // and their paths for the placeholder test of every drawn row.
  NativeFolderEntries placeholders;
  std::unordered_set<std::string> placeholder_paths;
  // The last failure and the folder it was for.
  std::optional<std::filesystem::path> failed_folder;
  std::optional<IoError> failure;
  NativeAwaitedJob<std::filesystem::path, NativeGitCheckoutExcludedSnapshotJobResult> job;
  // The option was asked for before the snapshot arrived: the snapshot
  // decides whether it goes on.
  bool show_when_ready = false;

  // The snapshot when it is the folder's; null otherwise.
  const NativeGitCheckoutExcludedEntriesSnapshot* snapshot_for(const std::filesystem::path& folder) const;
  // Stores a snapshot and what is derived from it.
  void store(NativeGitCheckoutExcludedEntriesSnapshot snapshot, bool on_disk);
  // Forgets the snapshot, the failure and the job.
  void clear();
  // Whether the path is one of the placeholders (the file system not asked).
  bool lists_placeholder(const std::filesystem::path& path) const;
};

}  // namespace quillmere::native
