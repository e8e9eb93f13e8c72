#pragma once
// The one list the file view shows, counts, selects in and moves through,
// derived from the current location's entries by the location's rule:
//
//   Home     the pinned folders and recent files, reduced by the query (the
//            caller's source), then the content filter and the view sort
//   Gallery  the images, reduced by the query, then the content filter; the
//            Gallery keeps its own order
//   ThisPc,  the page's volumes or search results, then the content filter;
//   Network  no sort
//   Trash    the Trash's entries (already matched), the content filter, the sort
//   Folder   the folder's entries (or its search results) without hidden and
//            protected items as the view options say, the content filter, the
//            Git placeholders appended under the same two rules, the sort
//            (none when the entries are listed: their listing order, or an
//            order their listing's job worked out, is walked)
//
// The view sort is stable with folders first in either direction.
//
// The cache works the list out again only when one of its inputs changed:
// the sources by their generation numbers, the query, the content filter,
// the two view options that hide items, the sort and the group key. A frame
// with nothing changed does no work per entry. The list lends the source's
// own entries by pointer (8 bytes an entry instead of a copy of each), so it
// holds only while the sources stay as they were: a view is asked for again
// after any change of them, which also works the list out anew.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/file_list/content_filter.h"
#include "native/file_list/entry_list.h"
#include "native/file_list/file_groups.h"
#include "native/file_list/file_view_settings.h"
#include "native/file_list/listing/folder_entries.h"
#include "native/navigation/location_kind.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

// A name that begins with "." and is neither "." nor "..".
bool native_entry_name_is_hidden(std::string_view name);
// Hidden while hidden items are not shown, or protected (an operating system
// file) while protected files are hidden.
bool native_entry_hidden_by_view_options(const FileEntry& entry, const NativeViewOptions& options);
// Drops what the view options hide; the order of the rest stays.
void native_entries_after_view_options(std::vector<FileEntry>& entries, const NativeViewOptions& options);

// What the list of the current location is made from.
struct NativeDisplayedEntriesSource {
  NativeLocationKind location_kind = NativeLocationKind::Folder;
  // The location's entries: the folder's (or its search results), the
  // Trash's, or the page's list. Null: nothing to show yet.
  const NativeFolderEntries* entries = nullptr;
  // Folder only: the Git placeholders of the folder, appended.
  const NativeFolderEntries* placeholders = nullptr;
  // The search query as typed; the Gallery reduces its images by it (the
  // other locations' sources are reduced already).
  std::string_view query;
};

// Worked out afresh, as pointers into the source's lists; in the storage of
// `reused` (its pointers dropped) when given one.
std::vector<const FileEntry*> native_displayed_entry_pointers(const NativeDisplayedEntriesSource& source,
                                                              const NativeFileViewSettings& settings,
                                                              const NativeViewOptions& options,
                                                              std::vector<const FileEntry*> reused = {});
// The same list, copied.
std::vector<FileEntry> native_displayed_entries(const NativeDisplayedEntriesSource& source,
                                                const NativeFileViewSettings& settings,
                                                const NativeViewOptions& options);

class NativeDisplayedEntries {
 public:
  struct View {
    NativeEntryList entries;
    std::span<const NativeEntryGroup> groups;
    // What the view points into, held while it lives: the sources' lists
    // and the pointers themselves, whatever the window does meanwhile (a
    // rename committed inside a row relists the folder).
    std::shared_ptr<const std::vector<FileEntry>> held_entries;
    std::shared_ptr<const std::vector<FileEntry>> held_placeholders;
    std::shared_ptr<const void> held_lists;
  };
  // The list and its groups without copying; valid until the next call and
  // while the sources are unchanged.
  View view(const NativeDisplayedEntriesSource& source, const NativeFileViewSettings& settings,
            const NativeViewOptions& options);
  // Forgets the list: the next view works it out again.
  void invalidate() { valid_ = false; }
  // How many entries the list held when it was last worked out (none before).
  std::size_t size() const { return lists_ != nullptr ? lists_->displayed.size() : 0; }
  // How many times the list was worked out (for tests and benchmarks).
  std::uint64_t builds() const { return builds_; }

 private:
  struct Key {
    NativeLocationKind location_kind = NativeLocationKind::Folder;
    std::uint64_t entries_generation = 0;  // 0: no entries
    std::uint64_t placeholders_generation = 0;
    std::string query;
    NativeContentFilter content_filter = NativeContentFilter::All;
    bool show_hidden = false;
    bool hide_protected_os_files = true;
    NativeSortKey sort_key = NativeSortKey::Name;
    bool sort_descending = false;
    bool operator==(const Key&) const = default;
  };
  static Key key_of(const NativeDisplayedEntriesSource& source, const NativeFileViewSettings& settings,
                    const NativeViewOptions& options);

  bool valid_ = false;
  Key key_;
  NativeGroupKey group_key_ = NativeGroupKey::None;
  std::uint64_t builds_ = 0;

  // Made anew, never changed once lent.
  struct Lists {
    std::vector<const FileEntry*> displayed;  // in view order
    std::vector<const FileEntry*> grouped;    // group after group, when grouped
    std::vector<NativeEntryGroup> groups;     // lent from displayed or grouped
  };
  static void group(Lists& lists, const NativeFileViewSettings& settings, NativeLocationKind kind);
  std::shared_ptr<const Lists> lists_;
};

}  // namespace quillmere::native
