#pragma once
// The order in which the file view shows entries: folders first (in either
// direction), then by the sort key, then by the lower-cased name, then by the
// name's bytes; the descending flag reverses everything but "folders first".

#include <compare>
#include <vector>

#include "model/file_entry.h"
#include "native/navigation/sort_and_group_keys.h"

namespace quillmere::native {

// Whether a comes before (less) or after (greater) b in view order.
std::strong_ordering compare_file_entries_for_view(const FileEntry& a, const FileEntry& b, bool descending,
                                                   NativeSortKey key);

// Stable: entries that compare equal (identical names from different folders)
// keep the order they came in. Works on precomputed keys, so lower-casing and
// type labels are done once per entry, not once per comparison.
void sort_file_entries_for_view(std::vector<FileEntry>& entries, bool descending, NativeSortKey key);
// The same order for entries lent by pointer: only the pointers move.
void sort_file_entries_for_view(std::vector<const FileEntry*>& entries, bool descending, NativeSortKey key);

}  // namespace quillmere::native
