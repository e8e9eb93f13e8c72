#pragma once
// The order in which the file view shows entries: folders first (in either
// direction), then by the sort key, then by the lower-cased name, then by the
// name's bytes; the descending flag reverses everything but "folders first".

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <vector>

#include "model/file_entry.h"
#include "native/navigation/sort_and_group_keys.h"

namespace quillmere::native {

// The rank of each kind's label among the six labels in byte order (equal
// labels share one), in the current language: the Type sort's number.
using NativeKindRanks = std::array<int, 6>;
NativeKindRanks native_kind_label_ranks();

// A view's sort with all it depends on, so that a background job can sort in
// it: the key, the direction and, for the Type key, the rank of each kind's
// label (the labels follow the language, read where the sort was asked for).
struct NativeViewSort {
  NativeSortKey key = NativeSortKey::Name;
  bool descending = false;
  NativeKindRanks kind_ranks{};  // zero unless the key is Type

  bool operator==(const NativeViewSort&) const = default;
};

// The view sort of `key` and `descending` in the current language.
NativeViewSort native_view_sort(NativeSortKey key, bool descending);
// Whether the listing order (folders first, then names) is this view order:
// sorting by name ascending.
inline bool native_view_sort_is_listing_order(const NativeViewSort& sort) {
  return sort.key == NativeSortKey::Name && !sort.descending;
}

// The sort key of an entry as one order-preserving number, compared after
// "folders first" and before the names; 0 for the Name key.
std::uint64_t native_view_sort_number(const FileEntry& entry, const NativeViewSort& sort);

// Whether a comes before (less) or after (greater) b in view order.
std::strong_ordering compare_file_entries_for_view(const FileEntry& a, const FileEntry& b, bool descending,
                                                   NativeSortKey key);
std::strong_ordering compare_file_entries_for_view(const FileEntry& a, const FileEntry& b, const NativeViewSort& sort);

// Stable: entries that compare equal (identical names from different folders)
// keep the order they came in. Works on precomputed keys, so lower-casing and
// type labels are done once per entry, not once per comparison.
void sort_file_entries_for_view(std::vector<FileEntry>& entries, bool descending, NativeSortKey key);
// The same order for entries lent by pointer: only the pointers move.
void sort_file_entries_for_view(std::vector<const FileEntry*>& entries, bool descending, NativeSortKey key);

// How many sorts of two entries or more the calling thread has made (tests
// and benchmarks tell with it whether a frame sorted).
std::uint64_t native_view_sorts_on_this_thread();

}  // namespace quillmere::native
