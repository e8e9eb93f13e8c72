#pragma once
// The content filter of the file view: all items, folders only, or the files
// of one kind. A folder passes only "All" and "Folders"; a file passes "All"
// and the filter of its kind.

#include <cstdint>
#include <vector>

#include "model/file_entry.h"

namespace quillmere::native {

enum class NativeContentFilter : std::uint8_t {
  All = 0,
  Folders = 1,
  Documents = 2,
  Pictures = 3,
  Archives = 4,
  SourceCode = 5,
  Other = 6,
};

// "filter.all", "filter.folders", ... (the localisation keys of the labels).
const char* native_content_filter_label_key(NativeContentFilter filter);

bool native_content_filter_keeps(NativeContentFilter filter, const FileEntry& entry);

// Drops the entries the filter does not keep; the order of the rest stays.
void native_entries_after_content_filter(std::vector<FileEntry>& entries, NativeContentFilter filter);

}  // namespace quillmere::native
