/*
 * Puts files in newest-first order and picks the newest few from a large find. The pick first
 * narrows the find by modified time alone, then builds entries for the survivors, sorts them in
 * full and trims the list. Both public sorts go through one comparison, so they agree on ties.
 */
#include "native/file_list/bounded_walk.h"

#include <algorithm>
#include <string>

#include "native/file_list/listing/directory_listing.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"

namespace quillmere::native {

std::strong_ordering native_compare_paths_by_components(const std::filesystem::path& a,
                                                        const std::filesystem::path& b) {
  // When one path is the start of the other, the shorter comes first, so a folder precedes its
  // contents.
  const std::vector<PathComponent> left = path_components(a);
  const std::vector<PathComponent> right = path_components(b);
  return std::lexicographical_compare_three_way(
      left.begin(), left.end(), right.begin(), right.end(),
      [](const PathComponent& x, const PathComponent& y) { return x.bytes <=> y.bytes; });
}

namespace {

// Newer first; a missing time after every present one.
std::strong_ordering compare_modified_newest_first(const std::optional<FileTime>& a, const std::optional<FileTime>& b) {
  // The operands are swapped so that the later time compares as less and sorts to the front.
  if (a && b) return *b <=> *a;
  if (a) return std::strong_ordering::less;
  if (b) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

struct OrderedEntry {
  FileEntry entry;
  std::string lower_name;
};

bool newest_first(const OrderedEntry& a, const OrderedEntry& b) {
  if (auto order = compare_modified_newest_first(a.entry.modified, b.entry.modified); order != 0) return order < 0;
  if (a.lower_name != b.lower_name) return a.lower_name < b.lower_name;
  return native_compare_paths_by_components(a.entry.path(), b.entry.path()) < 0;
}

std::vector<FileEntry> sorted_newest_first(std::vector<FileEntry> entries) {
  std::vector<OrderedEntry> ordered;
  ordered.reserve(entries.size());
  for (FileEntry& entry : entries) {
    // Lower-cased once per entry, not in each comparison, and before the move below takes the
    // entry.
    std::string lower = unicode_lower(entry.name);
    ordered.push_back({std::move(entry), std::move(lower)});
  }
  std::stable_sort(ordered.begin(), ordered.end(), newest_first);
  std::vector<FileEntry> out;
  out.reserve(ordered.size());
  for (OrderedEntry& item : ordered) out.push_back(std::move(item.entry));
  return out;
}

}  // namespace

void native_sort_entries_newest_first(std::vector<FileEntry>& entries) {
  entries = sorted_newest_first(std::move(entries));
}

std::vector<FileEntry> native_newest_file_entries(std::vector<NativeFoundFile> found, std::size_t limit) {
  // Also keeps limit - 1 below from wrapping round.
  if (limit == 0) return {};
  if (found.size() > limit) {
    // Only files at least as new as the limit-th newest can make the cut;
    // ties at that time are all kept, as names and paths decide among them.
    auto by_time = [](const NativeFoundFile& a, const NativeFoundFile& b) {
      return compare_modified_newest_first(a.metadata.modified, b.metadata.modified) < 0;
    };
    // With limit 2 and times 9, 3, 7, 7 the cut is 7: the file at 3 goes, three stay, and the full
    // sort decides which 7 is dropped.
    std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(limit - 1), found.end(), by_time);
    const std::optional<FileTime> cut = found[limit - 1].metadata.modified;
    std::erase_if(found, [&](const NativeFoundFile& file) {
      // If the cut itself has no time, nothing sorts after it and no file is erased.
      return compare_modified_newest_first(file.metadata.modified, cut) > 0;
    });
  }
  std::vector<FileEntry> entries;
  entries.reserve(found.size());
  for (NativeFoundFile& file : found) {
    entries.push_back(native_file_entry_from_path_with_metadata(std::move(file.path), file.metadata));
  }
  entries = sorted_newest_first(std::move(entries));
  if (entries.size() > limit) entries.resize(limit);
  return entries;
}

}  // namespace quillmere::native
