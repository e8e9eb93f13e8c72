/*
 * Makes the snapshot of a folder's Git placeholders in a background job and keeps the last stored
 * one for lookups while rows are drawn. The job takes the snapshot, checks the disk and lists a
 * virtual folder's entries, then sends all of it as one result. `store` derives the placeholder
 * list, the key set and the shared repository record from that one snapshot, so they agree until
 * the next `store` or `clear`.
 */
#include "native/app_state/git_checkout_excluded_view.h"

#include "paths/path_parts.h"
#include "platform/directory_reader.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// A path as the placeholder set keeps it: normal, without a trailing "/".
std::string placeholder_key(const fs::path& path) {
  // Normalising "/a/./b/" gives "/a/b/", which still ends in a slash, so the loop trims it to
  // "/a/b"; the size test keeps "/" itself.
  std::string key = path.lexically_normal().native();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace

NativeGitCheckoutExcludedSnapshotJobResult native_git_checkout_excluded_snapshot_job_result(const fs::path& folder) {
  NativeGitCheckoutExcludedSnapshotJobResult result{.folder = folder,
                                                    .snapshot = native_git_checkout_excluded_entries_snapshot(folder),
                                                    .folder_on_disk = true,
                                                    .virtual_folder_entries = {}};
  // Any failure to read counts as not on disk, not only a missing folder.
  result.folder_on_disk = platform::read_path_metadata(folder, true).has_value();
  if (result.snapshot && result.snapshot->in_sparse_checkout && !result.folder_on_disk) {
    // The index's records of it, or else its contents in HEAD.
    Result<std::vector<FileEntry>> listed =
        native_git_checkout_excluded_virtual_folder_entries(*result.snapshot, true, folder);
    if (!listed) {
      // A failed listing replaces the good snapshot, so the receiver gets the error and not an
      // empty folder.
      result.snapshot = std::unexpected(listed.error());
    } else {
      result.virtual_folder_entries = std::move(*listed);
    }
  }
  return result;
}

void native_start_git_checkout_excluded_snapshot_job(fs::path folder,
                                                     platform::Sender<NativeGitCheckoutExcludedSnapshotJobResult> sender,
                                                     platform::SharedCancelFlag cancel, std::function<void()> wake) {
  platform::spawn_background_job([folder = std::move(folder), sender = std::move(sender), cancel = std::move(cancel),
                                  wake = std::move(wake)]() mutable {
    NativeGitCheckoutExcludedSnapshotJobResult result = native_git_checkout_excluded_snapshot_job_result(folder);
    // The flag is read only after the work is done: cancelling drops the result but does not
    // shorten the job.
    if (cancel && cancel->load()) return;
    sender.send(std::move(result));
    // Woken after the send, so that the result is already there to be taken.
    if (wake) wake();
  });
}

const NativeGitCheckoutExcludedEntriesSnapshot* NativeGitCheckoutExcludedViewState::snapshot_for(
    const fs::path& folder) const {
  if (!git_checkout_excluded_snapshot || !paths_equal(git_checkout_excluded_snapshot->folder, folder)) return nullptr;
  return &*git_checkout_excluded_snapshot;
}

void NativeGitCheckoutExcludedViewState::store(NativeGitCheckoutExcludedEntriesSnapshot snapshot, bool on_disk) {
  placeholder_paths.clear();
  // Everything derived is copied out before the last line moves the snapshot away.
  for (const FileEntry& entry : snapshot.entries) placeholder_paths.insert(placeholder_key(entry.path()));
  placeholders.assign(snapshot.entries);
  repository = snapshot.repository
                   ? std::make_shared<const NativeGitCheckoutExcludedRepositoryCache>(*snapshot.repository)
                   : nullptr;
  folder_on_disk = on_disk;
  failed_folder.reset();
  failure.reset();
  git_checkout_excluded_snapshot = std::move(snapshot);
}

void NativeGitCheckoutExcludedViewState::clear() {
  git_checkout_excluded_snapshot.reset();
  repository.reset();
  folder_on_disk = true;
  placeholders.assign({});
  placeholder_paths.clear();
  failed_folder.reset();
  failure.reset();
  job.stop();
}

bool NativeGitCheckoutExcludedViewState::lists_placeholder(const fs::path& path) const {
  // Spares normalising a path for each row when there are no placeholders.
  if (placeholder_paths.empty()) return false;
  return placeholder_paths.contains(placeholder_key(path));
}

}  // namespace quillmere::native
