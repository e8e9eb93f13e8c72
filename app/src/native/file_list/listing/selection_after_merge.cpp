/*
 * Keeps the selection and what is summed over it in step with a merge. One function drops the gone
 * paths from the selected ones, using a bit table of name fingerprints to avoid most full
 * comparisons. The other picks the entries to take off and add again, matching by exact text first
 * and by paths_equal for what is left.
 */
#include "native/file_list/listing/selection_after_merge.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "native/file_list/listing/folder_changes.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

std::vector<fs::path> native_erase_gone_paths(std::vector<fs::path>& paths, std::span<const fs::path> gone) {
  std::vector<fs::path> erased;
  if (gone.empty() || paths.empty()) return erased;
  // A clear bit proves that no gone path has this tail name. A set bit may be a chance match, so
  // it only leads on to the full comparison.
  std::bitset<4096> candidates;
  bool any_dotted = false;
  for (const fs::path& path : gone) {
    const std::string_view name = native_path_tail_name(path);
    any_dotted = any_dotted || name == "." || name == "..";
    candidates.set(native_name_fingerprint(name));
  }
  const auto is_gone = [&](const fs::path& path) {
    const std::string_view name = native_path_tail_name(path);
    // A path ending in a dot component names another item than its tail.
    const bool dotted = name == "." || name == "..";
    if (!dotted && !any_dotted && !candidates.test(native_name_fingerprint(name))) return false;
    return std::ranges::any_of(gone, [&](const fs::path& other) {
      const std::string_view other_name = native_path_tail_name(other);
      const bool may_match = dotted || other_name == "." || other_name == ".." || other_name == name;
      return may_match && paths_equal(other, path);
    });
  };
  std::size_t write = 0;
  for (std::size_t read = 0; read < paths.size(); ++read) {
    if (is_gone(paths[read])) {
      erased.push_back(std::move(paths[read]));
      continue;
    }
    // With the second of four paths gone, the third moves to index 1 and the fourth to index 2,
    // and the resize leaves three. A path already in place is skipped, since moving it onto itself
    // could lose its text.
    if (write != read) paths[write] = std::move(paths[read]);
    ++write;
  }
  paths.resize(write);
  return erased;
}

NativeSelectedEntriesChange native_selected_entries_change(
    const NativeFolderMergeDelta& delta, std::span<const fs::path> gone,
    const std::function<bool(const fs::path&)>& selected) {
  // The change holds pointers into delta, so delta must outlive it and stay unaltered.
  NativeSelectedEntriesChange change;
  // Most paths are spelled as their entries spell them; only the others are
  // compared one by one.
  std::unordered_set<std::string_view> gone_texts;
  for (const fs::path& path : gone) gone_texts.insert(path.native());
  std::unordered_set<std::string_view> matched;
  std::vector<const FileEntry*> unmatched;
  std::vector<fs::path> paths;
  // The views in matched point at texts held in this vector. Reserving for every removed entry
  // keeps it from reallocating, which could leave those views dangling.
  paths.reserve(delta.removed.size());
  for (const FileEntry& entry : delta.removed) {
    const fs::path& path = paths.emplace_back(entry.path());
    if (gone_texts.contains(path.native())) {
      change.left.push_back(&entry);
      matched.insert(path.native());
    } else {
      unmatched.push_back(&entry);
    }
  }
  // When each distinct gone text has met its entry, the pairwise comparison is skipped. Otherwise
  // some gone path is spelled differently or has no removed entry.
  if (matched.size() < gone_texts.size()) {
    for (const FileEntry* entry : unmatched) {
      const fs::path path = entry->path();
      if (std::ranges::any_of(gone, [&](const fs::path& left) { return paths_equal(left, path); })) {
        change.left.push_back(entry);
      }
    }
  }
  // The two refreshed lists run in parallel: index i is the same item before and after the merge.
  for (std::size_t i = 0; i < delta.refreshed_after.size(); ++i) {
    if (!selected(delta.refreshed_after[i].path())) continue;
    change.left.push_back(&delta.refreshed_before[i]);
    change.came.push_back(&delta.refreshed_after[i]);
  }
  return change;
}

}  // namespace quillmere::native
