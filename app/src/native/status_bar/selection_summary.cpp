/*
 * Counts the files and folders among the selected paths, adds up the known file sizes and words
 * the counts for display. Counting takes one of three routes: a search per path for small
 * selections, a walk in step for those in listing order, or a set of paths checked against every
 * entry. The cache keeps the result of a large selection under a key made of the selection's
 * revision, address and length and the listing's generation. After a merge, follow_merge adjusts
 * that result and its key, which works only if kinds() stored a matching one before.
 */
#include "native/status_bar/selection_summary.h"

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/selection_in_listing_order.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

// Folders add no size. A file of unknown size is counted but leaves the sum alone, so the sum
// stays none until a first known size arrives.
void add_entry(NativeSelectionKinds& kinds, const FileEntry& entry) {
  if (entry.is_dir) {
    ++kinds.folders;
    return;
  }
  ++kinds.files;
  if (!entry.size) return;
  const std::uint64_t sum = kinds.size.value_or(0);
  // Comparing with the room left avoids wrapping round: with 10 left, a file of 25 bytes sets the
  // sum to the maximum. follow_merge later reads that maximum as a sum that overflowed.
  const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - sum;
  kinds.size = *entry.size > room ? std::numeric_limits<std::uint64_t>::max() : sum + *entry.size;
}

std::string count_of(std::size_t count, const char* one, const char* many) {
  return native_format_text("status.selected_items",
                            {{"count", std::to_string(count)}, {"noun", native_count_noun(count, one, many)}});
}

}  // namespace

NativeSelectionKinds native_selection_kinds(std::span<const std::filesystem::path> selected,
                                            const NativeFolderEntries& folder_entries) {
  return native_selection_kinds(selected, folder_entries, nullptr);
}

NativeSelectionKinds native_selection_kinds(std::span<const std::filesystem::path> selected,
                                            const NativeFolderEntries& folder_entries, std::size_t* sized) {
  std::size_t counted = 0;
  // Hides the function of the same name, which is why the call inside is qualified. The count is
  // stored after every entry, so each return below leaves `sized` correct, and the zero set
  // beforehand covers a selection with no match.
  const auto add_entry = [&](NativeSelectionKinds& kinds, const FileEntry& entry) {
    quillmere::native::add_entry(kinds, entry);
    if (!entry.is_dir && entry.size) ++counted;
    if (sized != nullptr) *sized = counted;
  };
  if (sized != nullptr) *sized = 0;
  NativeSelectionKinds kinds;
  constexpr std::size_t kSearchedPaths = 1024;
  if (folder_entries.in_listing_order() && selected.size() <= kSearchedPaths) {
    // A few selected paths are found by binary search.
    std::vector<std::size_t> positions;
    for (const std::filesystem::path& path : selected) {
      if (std::optional<std::size_t> at = native_listing_position_of(folder_entries.list(), path)) {
        positions.push_back(*at);
      }
    }
    // unique() drops only neighbouring repeats, so the sort must come first: positions 7, 3, 7
    // become 3, 7 and each entry is counted once.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (const std::size_t at : positions) add_entry(kinds, folder_entries[at]);
    return kinds;
  }
  // A selection in the listing's order: its entries by one walk in step.
  if (folder_entries.in_listing_order()) {
    // An empty result means that the walk did not apply, and control falls through to the set
    // below.
    if (auto positions = native_selection_in_listing_order(folder_entries.list(), selected)) {
      for (const std::size_t at : *positions) add_entry(kinds, folder_entries[at]);
      return kinds;
    }
  }
  std::unordered_set<std::string> wanted;
  wanted.reserve(selected.size());
  for (const std::filesystem::path& path : selected) wanted.insert(path.native());
  std::string path_text;
  for (const FileEntry& entry : folder_entries.list()) {
    // append_path_text adds to the buffer, so without this each path would follow the one before
    // it and stop matching. Reusing one string also saves an allocation for most entries.
    path_text.clear();
    entry.append_path_text(path_text);
    if (wanted.contains(path_text)) add_entry(kinds, entry);
  }
  return kinds;
}

std::string native_selection_kinds_text(const NativeSelectionKinds& kinds, std::size_t selected_count) {
  // Once one path is listed, unlisted ones drop out of the numbers: five selected paths of which
  // three are listed files read as 3 files.
  if (kinds.files > 0 && kinds.folders > 0) {
    return native_format_text("status.selected_mixed",
                              {{"files", std::to_string(kinds.files)},
                               {"file_noun", native_count_noun(kinds.files, "status.file", "status.files")},
                               {"folders", std::to_string(kinds.folders)},
                               {"folder_noun", native_count_noun(kinds.folders, "status.folder", "status.folders")}});
  }
  if (kinds.files > 0) return count_of(kinds.files, "status.file", "status.files");
  if (kinds.folders > 0) return count_of(kinds.folders, "status.folder", "status.folders");
  return count_of(selected_count, "status.item", "status.items");
}

// The reference is to the cache's own member, which a later kinds() or follow_merge() may change,
// so a caller that keeps the result must copy it.
const NativeSelectionKinds& NativeSelectionKindsCache::kinds(std::span<const std::filesystem::path> selected,
                                                             std::uint64_t selection_revision,
                                                             const NativeFolderEntries& folder_entries) {
  // A few paths are found by binary search each frame; a large selection
  // (its revision changes with every change of it) is kept.
  constexpr std::size_t kKeptFrom = 1025;
  if (selected.size() < kKeptFrom) {
    // This route does not update `sized_`, so the key is cleared to keep follow_merge from
    // adjusting a result that has no matching count.
    key_.reset();
    kinds_ = native_selection_kinds(selected, folder_entries);
    return kinds_;
  }
  // Only the address and length of the selection are compared, not its paths, so a change in place
  // is noticed only through a new revision.
  const Key key{selection_revision, selected.data(), selected.size(), folder_entries.generation()};
  if (key_ == key) return kinds_;
  key_ = key;
  kinds_ = native_selection_kinds(selected, folder_entries, &sized_);
  return kinds_;
}

void NativeSelectionKindsCache::follow_merge(const NativeSelectedEntriesChange& change, std::uint64_t revision_before,
                                             std::size_t size_before, std::uint64_t generation_before,
                                             std::span<const std::filesystem::path> selected,
                                             std::uint64_t selection_revision,
                                             const NativeFolderEntries& folder_entries) {
  // An empty key also differs, so nothing is adjusted when no result is kept.
  if (key_ != Key{revision_before, selected.data(), size_before, generation_before}) return;
  // A sum that overflowed cannot be taken from.
  if (kinds_.size == std::numeric_limits<std::uint64_t>::max()) {
    // Without a key, the next kinds() for a large selection counts afresh.
    key_.reset();
    return;
  }
  for (const FileEntry* entry : change.left) {
    if (entry->is_dir) {
      if (kinds_.folders > 0) --kinds_.folders;
      continue;
    }
    if (kinds_.files > 0) --kinds_.files;
    if (!entry->size || !kinds_.size) continue;
    *kinds_.size -= std::min(*kinds_.size, static_cast<std::uint64_t>(*entry->size));
    // When the last file with a known size leaves, the sum returns to none and not to 0, as a
    // fresh count would give.
    if (sized_ > 0 && --sized_ == 0) kinds_.size.reset();
  }
  // Added after the removals, so an entry in both lists is replaced: with a sum of 400, a file
  // that left with 100 bytes and came with 150 gives 300 and then 450.
  for (const FileEntry* entry : change.came) {
    add_entry(kinds_, *entry);
    if (!entry->is_dir && entry->size) ++sized_;
  }
  // Stored under the present state, so the next kinds() with these arguments returns the adjusted
  // result without a pass.
  key_ = Key{selection_revision, selected.data(), selected.size(), folder_entries.generation()};
}

}  // namespace quillmere::native
