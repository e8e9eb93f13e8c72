/*
 * Gathers the changes of several batches into one and tells how long to hold it. Taking the batch
 * empties the backlog and starts the spacing to the next merge.
 */
#include "native/file_list/listing/folder_change_backlog.h"

namespace quillmere::native {

void NativeFolderChangeBacklog::add(const NativeFolderChangeBatch& batch, NativeInstant now) {
  if (!batch.affects_folder) return;
  // Must precede setting the flag: later batches then leave the time of the oldest waiting change
  // alone.
  if (!affects_folder) first_pending = now;
  affects_folder = true;
  needs_rescan = needs_rescan || batch.needs_rescan;
  for (const std::filesystem::path& child : batch.changed_children) {
    if (known_.insert(child.native()).second) changed_children.push_back(child);
  }
}

std::chrono::milliseconds NativeFolderChangeBacklog::wait_before_merge(NativeInstant now) const {
  if (!last_merge) return std::chrono::milliseconds(0);
  // Rounded down to whole milliseconds, so a merge is not allowed early: 30 ms after the last one,
  // 70 remain.
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - *last_merge);
  return since >= native_folder_change_merge_spacing ? std::chrono::milliseconds(0)
                                                     : native_folder_change_merge_spacing - since;
}

NativeFolderChangeBatch NativeFolderChangeBacklog::take(NativeInstant now) {
  NativeFolderChangeBatch batch;
  batch.affects_folder = affects_folder;
  batch.needs_rescan = needs_rescan;
  batch.changed_children = std::move(changed_children);
  const std::optional<NativeInstant> merged = now;
  clear();
  // Set after clear(), which resets it; otherwise the next change would merge without any spacing.
  last_merge = merged;
  return batch;
}

void NativeFolderChangeBacklog::clear() {
  affects_folder = false;
  needs_rescan = false;
  changed_children.clear();
  known_.clear();
  last_merge.reset();
  first_pending.reset();
}

}  // namespace quillmere::native
