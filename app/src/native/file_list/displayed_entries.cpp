#include "native/file_list/displayed_entries.h"

#include <algorithm>

#include "native/file_list/file_entry_order.h"
#include "native/file_list_home/home_page_model.h"
#include "shell/protected_names.h"

namespace quillmere::native {

bool native_entry_name_is_hidden(std::string_view name) {
  return name.starts_with('.') && name != "." && name != "..";
}

bool native_entry_hidden_by_view_options(const FileEntry& entry, const NativeViewOptions& options) {
  if (!options.show_hidden && native_entry_name_is_hidden(entry.name)) return true;
  return options.hide_protected_os_files && is_protected_operating_system_file_name(entry.name);
}

void native_entries_after_view_options(std::vector<FileEntry>& entries, const NativeViewOptions& options) {
  if (options.show_hidden && !options.hide_protected_os_files) return;
  std::erase_if(entries, [&options](const FileEntry& entry) {
    return native_entry_hidden_by_view_options(entry, options);
  });
}

namespace {

// Copies the entries that pass both filters, without copying the others
// first: a large folder with most of its items filtered out costs only
// the tests.
void append_shown(std::vector<FileEntry>& out, const std::vector<FileEntry>& entries, bool apply_view_options,
                  NativeContentFilter filter, const NativeViewOptions& options) {
  const bool view_filter = apply_view_options && (!options.show_hidden || options.hide_protected_os_files);
  if (!view_filter && filter == NativeContentFilter::All) {
    out.insert(out.end(), entries.begin(), entries.end());
    return;
  }
  for (const FileEntry& entry : entries) {
    if (view_filter && native_entry_hidden_by_view_options(entry, options)) continue;
    if (!native_content_filter_keeps(filter, entry)) continue;
    out.push_back(entry);
  }
}

}  // namespace

std::vector<FileEntry> native_displayed_entries(const NativeDisplayedEntriesSource& source,
                                                const NativeFileViewSettings& settings,
                                                const NativeViewOptions& options) {
  std::vector<FileEntry> displayed;
  if (source.entries == nullptr) return displayed;
  const NativeContentFilter filter = settings.content_filter;
  switch (source.location_kind) {
    case NativeLocationKind::Gallery:
      displayed = source.entries->list();
      retain_entries_matching_query(displayed, source.query);
      native_entries_after_content_filter(displayed, filter);
      return displayed;
    case NativeLocationKind::ThisPc:
    case NativeLocationKind::Network:
      append_shown(displayed, source.entries->list(), false, filter, options);
      return displayed;
    case NativeLocationKind::Home:
    case NativeLocationKind::Trash:
      append_shown(displayed, source.entries->list(), false, filter, options);
      break;
    case NativeLocationKind::Folder:
      displayed.reserve(source.entries->size() +
                        (source.placeholders != nullptr ? source.placeholders->size() : 0));
      append_shown(displayed, source.entries->list(), true, filter, options);
      if (source.placeholders != nullptr) append_shown(displayed, source.placeholders->list(), true, filter, options);
      break;
  }
  sort_file_entries_for_view(displayed, settings.sort_descending, settings.sort_key);
  return displayed;
}

NativeDisplayedEntries::Key NativeDisplayedEntries::key_of(const NativeDisplayedEntriesSource& source,
                                                           const NativeFileViewSettings& settings,
                                                           const NativeViewOptions& options) {
  Key key;
  key.location_kind = source.location_kind;
  key.entries_generation = source.entries != nullptr ? source.entries->generation() : 0;
  key.placeholders_generation = source.placeholders != nullptr ? source.placeholders->generation() : 0;
  // Only the Gallery reduces by the query here; the other sources change
  // their generation when their query does.
  if (source.location_kind == NativeLocationKind::Gallery) key.query = source.query;
  key.content_filter = settings.content_filter;
  key.show_hidden = options.show_hidden;
  key.hide_protected_os_files = options.hide_protected_os_files;
  key.sort_key = settings.sort_key;
  key.sort_descending = settings.sort_descending;
  return key;
}

NativeDisplayedEntries::View NativeDisplayedEntries::view(const NativeDisplayedEntriesSource& source,
                                                          const NativeFileViewSettings& settings,
                                                          const NativeViewOptions& options) {
  Key key = key_of(source, settings, options);
  const bool same_list = valid_ && key == key_;
  if (!same_list) {
    groups_.clear();
    displayed_ = native_displayed_entries(source, settings, options);
    key_ = std::move(key);
    ++builds_;
  } else if (group_key_ != settings.group_key && group_key_ == NativeGroupKey::None && !groups_.empty()) {
    // The list lent to the single group comes back before grouping anew.
    displayed_ = std::move(groups_.front().entries);
    groups_.clear();
  }
  if (!same_list || group_key_ != settings.group_key) {
    group_key_ = settings.group_key;
    if (group_key_ == NativeGroupKey::None) {
      // Ungrouped, the single group is the list itself, in its order: a
      // second copy would cost as much again as the list (11 MB for
      // 100,000 entries, besides their long names).
      groups_.clear();
      groups_.push_back({std::string(), std::move(displayed_)});
      displayed_ = {};
    } else {
      groups_ = grouped_file_entries_for_view(displayed_, settings.group_key, settings.sort_descending,
                                              settings.sort_key);
    }
  }
  valid_ = true;
  const std::span<const FileEntry> list =
      group_key_ == NativeGroupKey::None ? std::span<const FileEntry>(groups_.front().entries) : displayed_;
  return View{list, groups_};
}

}  // namespace quillmere::native
