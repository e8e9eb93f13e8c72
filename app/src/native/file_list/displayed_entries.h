#pragma once
// The entries the Items view shows, in view order (folders first, then the
// window's sort; grouping does not reorder them), and their groups by the
// window's group key. The cache works them out again only when the folder's
// entries (by their generation), the location, the content filter or the sort or group key
// changed: sorting a large folder every frame would cost more than a frame.

#include <cstdint>
#include <span>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/file_list/file_groups.h"
#include "native/file_list/file_view_settings.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/navigation/location_kind.h"

namespace quillmere::native {

// Worked out afresh: the given entries (the current folder's, or the
// Trash's) that pass the content filter, in view order; nothing in the other
// locations. The view options and searches do not shape the list yet.
Result<std::vector<FileEntry>> native_displayed_entries(const NativeFolderEntries& entries,
                                                        NativeLocationKind location_kind,
                                                        const NativeFileViewSettings& settings);

class NativeDisplayedEntries {
 public:
  struct View {
    std::span<const FileEntry> entries;
    std::span<const NativeFileGroup> groups;
  };
  // The list and its groups without copying; valid until the next call.
  Result<View> view(const NativeFolderEntries& entries, NativeLocationKind location_kind,
                    const NativeFileViewSettings& settings);

 private:
  // What the cache was worked out from.
  bool valid_ = false;
  std::uint64_t source_generation_ = 0;  // 0: no entries (another location)
  NativeLocationKind location_kind_ = NativeLocationKind::Folder;
  NativeSortKey sort_key_ = NativeSortKey::Name;
  bool sort_descending_ = false;
  NativeContentFilter content_filter_ = NativeContentFilter::All;
  NativeGroupKey group_key_ = NativeGroupKey::None;

  std::vector<FileEntry> displayed_;
  std::vector<NativeFileGroup> groups_;
};

}  // namespace quillmere::native
