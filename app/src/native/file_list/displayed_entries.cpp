#include "native/file_list/displayed_entries.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "native/file_list/file_entry_order.h"
#include "native/file_list/listing/entry_view_orders.h"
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

// Points at the entries that pass both filters (and the query, where one is
// given); the order stays.
void append_shown(std::vector<const FileEntry*>& out, const std::vector<FileEntry>& entries, bool apply_view_options,
                  NativeContentFilter filter, const NativeViewOptions& options, std::string_view needle = {}) {
  const bool view_filter = apply_view_options && (!options.show_hidden || options.hide_protected_os_files);
  for (const FileEntry& entry : entries) {
    if (view_filter && native_entry_hidden_by_view_options(entry, options)) continue;
    if (!native_content_filter_keeps(filter, entry)) continue;
    if (!needle.empty() && !native_entry_matches_query_needle(entry, needle)) continue;
    out.push_back(&entry);
  }
}

// The same in the order of `walk`: the filters are read in the entries' own
// order (side by side in memory), and only the kept marks in the other.
void append_shown_in_order(std::vector<const FileEntry*>& out, const std::vector<FileEntry>& entries,
                           const NativeViewOrderWalk& walk, NativeContentFilter filter,
                           const NativeViewOptions& options) {
  const bool view_filter = !options.show_hidden || options.hide_protected_os_files;
  if (!view_filter && filter == NativeContentFilter::All) {
    for (std::size_t i = 0; i < walk.size(); ++i) out.push_back(&entries[walk[i]]);
    return;
  }
  std::vector<bool> kept(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FileEntry& entry = entries[i];
    kept[i] = !(view_filter && native_entry_hidden_by_view_options(entry, options)) &&
              native_content_filter_keeps(filter, entry);
  }
  for (std::size_t i = 0; i < walk.size(); ++i) {
    if (const std::uint32_t at = walk[i]; kept[at]) out.push_back(&entries[at]);
  }
}

// How to walk the folder's entries in the view's order without sorting them
// (by their listing order, or the orders their listing's job worked out);
// none when they must be sorted.
std::optional<NativeViewOrderWalk> presorted_walk(const NativeFolderEntries& entries,
                                                  const NativeFileViewSettings& settings) {
  if (!entries.in_listing_order()) return std::nullopt;
  return native_view_order_walk(entries.view_orders().get(), entries.size(),
                                native_view_sort(settings.sort_key, settings.sort_descending));
}

}  // namespace

std::vector<const FileEntry*> native_displayed_entry_pointers(const NativeDisplayedEntriesSource& source,
                                                              const NativeFileViewSettings& settings,
                                                              const NativeViewOptions& options,
                                                              std::vector<const FileEntry*> reused) {
  std::vector<const FileEntry*> displayed = std::move(reused);
  displayed.clear();
  if (source.entries == nullptr) return displayed;
  const NativeContentFilter filter = settings.content_filter;
  switch (source.location_kind) {
    case NativeLocationKind::Gallery:
      append_shown(displayed, source.entries->list(), false, filter, options, native_query_needle(source.query));
      return displayed;
    case NativeLocationKind::ThisPc:
    case NativeLocationKind::Network:
      append_shown(displayed, source.entries->list(), false, filter, options);
      return displayed;
    case NativeLocationKind::Home:
    case NativeLocationKind::Trash:
      append_shown(displayed, source.entries->list(), false, filter, options);
      break;
    case NativeLocationKind::Folder: {
      const bool placeholders = source.placeholders != nullptr && !source.placeholders->empty();
      displayed.reserve(source.entries->size() + (placeholders ? source.placeholders->size() : 0));
      // Placeholders appended would break the order.
      if (!placeholders) {
        if (const std::optional<NativeViewOrderWalk> walk = presorted_walk(*source.entries, settings)) {
          if (walk->is_listing_order()) {
            append_shown(displayed, source.entries->list(), true, filter, options);
          } else {
            append_shown_in_order(displayed, source.entries->list(), *walk, filter, options);
          }
          return displayed;
        }
      }
      append_shown(displayed, source.entries->list(), true, filter, options);
      if (placeholders) append_shown(displayed, source.placeholders->list(), true, filter, options);
      break;
    }
  }
  sort_file_entries_for_view(displayed, settings.sort_descending, settings.sort_key);
  return displayed;
}

std::vector<FileEntry> native_displayed_entries(const NativeDisplayedEntriesSource& source,
                                                const NativeFileViewSettings& settings,
                                                const NativeViewOptions& options) {
  const std::vector<const FileEntry*> pointers = native_displayed_entry_pointers(source, settings, options);
  std::vector<FileEntry> displayed;
  displayed.reserve(pointers.size());
  for (const FileEntry* entry : pointers) displayed.push_back(*entry);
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

namespace {

// Whether the location's rule sorts its flat list for the view.
bool location_sorts_flat_list(NativeLocationKind kind) {
  return kind == NativeLocationKind::Folder || kind == NativeLocationKind::Home || kind == NativeLocationKind::Trash;
}

}  // namespace

void NativeDisplayedEntries::group(Lists& lists, const NativeFileViewSettings& settings, NativeLocationKind kind) {
  if (settings.group_key == NativeGroupKey::None) {
    // Ungrouped, the single group is the list itself, in its order.
    lists.groups.push_back({std::string(), NativeEntryList(std::span<const FileEntry* const>(lists.displayed))});
    return;
  }
  // Grouped, the groups take the sort of the view (which the Gallery and the
  // pages do not apply to their flat list, and the other locations did),
  // then each its entries in that order, group after group.
  std::vector<const FileEntry*> sorted = lists.displayed;
  if (!location_sorts_flat_list(kind)) sort_file_entries_for_view(sorted, settings.sort_descending, settings.sort_key);
  NativeGroupPlacement placement =
      native_group_placement(NativeEntryList(std::span<const FileEntry* const>(sorted)), settings.group_key);
  std::vector<std::size_t> starts(placement.labels.size() + 1, 0);
  for (std::uint32_t group : placement.group_of_entry) ++starts[group + 1];
  for (std::size_t group = 1; group < starts.size(); ++group) starts[group] += starts[group - 1];
  std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
  lists.grouped.resize(sorted.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) lists.grouped[next[placement.group_of_entry[i]]++] = sorted[i];
  const std::span<const FileEntry* const> all(lists.grouped);
  for (std::size_t group = 0; group < placement.labels.size(); ++group) {
    lists.groups.push_back({std::move(placement.labels[group]),
                            NativeEntryList(all.subspan(starts[group], starts[group + 1] - starts[group]))});
  }
}

NativeDisplayedEntries::View NativeDisplayedEntries::view(const NativeDisplayedEntriesSource& source,
                                                          const NativeFileViewSettings& settings,
                                                          const NativeViewOptions& options) {
  Key key = key_of(source, settings, options);
  const bool same_list = valid_ && lists_ != nullptr && key == key_;
  if (!same_list || group_key_ != settings.group_key) {
    auto lists = std::make_shared<Lists>();
    if (same_list) {
      lists->displayed = lists_->displayed;  // the list stays; only its groups change
    } else {
      // The list no view holds any more lends its storage to the next: a
      // million entries' list in fresh memory costs thousands of page faults
      // (a listing's arrival after its names).
      std::vector<const FileEntry*> reused;
      if (lists_ != nullptr && lists_.use_count() == 1) {
        reused = std::move(std::const_pointer_cast<Lists>(lists_)->displayed);
      }
      lists->displayed = native_displayed_entry_pointers(source, settings, options, std::move(reused));
      key_ = std::move(key);
      ++builds_;
    }
    lists_.reset();  // the old lists go before the new groups are made, unless a view holds them
    group_key_ = settings.group_key;
    group(*lists, settings, source.location_kind);
    lists_ = std::move(lists);
  }
  valid_ = true;
  return View{NativeEntryList(std::span<const FileEntry* const>(lists_->displayed)), lists_->groups,
              source.entries != nullptr ? source.entries->share() : nullptr,
              source.placeholders != nullptr ? source.placeholders->share() : nullptr, lists_};
}

}  // namespace quillmere::native
