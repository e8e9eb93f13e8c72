#pragma once
// Cutting the sorted entries into the groups of "Group by".

#include <string>
#include <vector>

#include "model/file_entry.h"
#include "native/navigation/sort_and_group_keys.h"

namespace quillmere::native {

// One group of the view; the single group of an ungrouped view has an empty label.
struct NativeFileGroup {
  std::string label;
  std::vector<FileEntry> entries;  // in view order
};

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
