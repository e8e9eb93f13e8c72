#pragma once
// Cutting the sorted entries into the groups of "Group by".

#include <cstdint>
#include <string>
#include <vector>

#include "model/file_entry.h"
#include "native/file_list/entry_list.h"
#include "native/navigation/sort_and_group_keys.h"

namespace quillmere::native {

// One group of the view; the single group of an ungrouped view has an empty label.
struct NativeFileGroup {
  std::string label;
  std::vector<FileEntry> entries;  // in view order
};

// One group of the displayed list: its entries are lent, not copied.
struct NativeEntryGroup {
  std::string label;
  NativeEntryList entries;  // in view order
};

// The groups of sorted entries: their labels in the order of their first
// entry, and the group of each entry. No labels when there are no entries;
// empty for None.
struct NativeGroupPlacement {
  std::vector<std::string> labels;
  std::vector<std::uint32_t> group_of_entry;
};
NativeGroupPlacement native_group_placement(NativeEntryList sorted, NativeGroupKey group_key);

// The label of the entry's group: "A - H", "I - P", "Q - Z", "0 - 9" or
// "Other" by the first Unicode letter or digit of the name; the type label;
// the local date or "Unknown date"; "Folders", "Small", "Medium", "Large" or
// "Huge" by size. The empty text for None.
std::string native_file_group_label(const FileEntry& entry, NativeGroupKey key);

// Sorts the entries, then groups them: None gives one group with every entry
// (also when there are none); any other key gives the groups in the order of
// their first entry, each keeping the sort order inside.
std::vector<NativeFileGroup> grouped_file_entries_for_view(std::vector<FileEntry> entries, NativeGroupKey group_key,
                                                           bool descending, NativeSortKey sort_key);

}  // namespace quillmere::native
