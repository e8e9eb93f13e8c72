#pragma once
// The selection after a merge of the watch's changes: the items the merge
// removed leave it, found by their names' fingerprints in one cheap pass
// over the selected paths, with no table of them and no path made.

#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "model/file_entry.h"

namespace quillmere::native {

// Erases from `paths` (in place, the others keeping their order) every path
// equal to one of `gone`, however either is spelled; answers the erased
// ones, in the order they had.
std::vector<std::filesystem::path> native_erase_gone_paths(std::vector<std::filesystem::path>& paths,
                                                           std::span<const std::filesystem::path> gone);

struct NativeFolderMergeDelta;

// The selected entries a merge took away and put back, so that what is
// summed over the selection follows them: `left` holds the removed entries
// whose paths left the selection (`gone`) and the refreshed ones as they
// were, `came` the refreshed ones as they are; a refreshed entry counts
// when `selected` says its path still is. New items are not selected (the
// selection was listed before the merge).
struct NativeSelectedEntriesChange {
  std::vector<const FileEntry*> left;
  std::vector<const FileEntry*> came;
};
NativeSelectedEntriesChange native_selected_entries_change(
    const NativeFolderMergeDelta& delta, std::span<const std::filesystem::path> gone,
    const std::function<bool(const std::filesystem::path&)>& selected);

}  // namespace quillmere::native
