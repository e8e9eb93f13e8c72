#include "native/file_list/displayed_entries.h"

#include "native/file_list/file_entry_order.h"

namespace quillmere::native {

Result<std::vector<FileEntry>> native_displayed_entries(const NativeFolderEntries& entries,
                                                        NativeLocationKind location_kind,
                                                        const NativeFileViewSettings& settings) {
  // The Trash passes its own entries; the other pages have none here.
  const bool listed = location_kind == NativeLocationKind::Folder || location_kind == NativeLocationKind::Trash;
  if (!listed) return std::vector<FileEntry>{};
  std::vector<FileEntry> displayed = entries.list();
  native_apply_content_filter(displayed, settings.content_filter);
  sort_file_entries_for_view(displayed, settings.sort_descending, settings.sort_key);
  return displayed;
}

Result<NativeDisplayedEntries::View> NativeDisplayedEntries::view(const NativeFolderEntries& entries,
                                                                  NativeLocationKind location_kind,
                                                                  const NativeFileViewSettings& settings) {
  // Generation numbers start at 1, so 0 stands for the empty list of the other locations.
  const bool listed = location_kind == NativeLocationKind::Folder || location_kind == NativeLocationKind::Trash;
  const std::uint64_t source = listed ? entries.generation() : 0;
  const bool same_order = valid_ && location_kind_ == location_kind && sort_key_ == settings.sort_key &&
                          sort_descending_ == settings.sort_descending && content_filter_ == settings.content_filter &&
                          source_generation_ == source;
  if (!same_order) {
    auto displayed = native_displayed_entries(entries, location_kind, settings);
    if (!displayed) return std::unexpected(displayed.error());
    source_generation_ = source;
    location_kind_ = location_kind;
    sort_key_ = settings.sort_key;
    sort_descending_ = settings.sort_descending;
    content_filter_ = settings.content_filter;
    displayed_ = std::move(*displayed);
  }
  if (!same_order || !valid_ || group_key_ != settings.group_key) {
    group_key_ = settings.group_key;
    groups_ =
        grouped_file_entries_for_view(displayed_, settings.group_key, settings.sort_descending, settings.sort_key);
  }
  valid_ = true;
  return View{displayed_, groups_};
}

}  // namespace quillmere::native
