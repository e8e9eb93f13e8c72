// The view order a listing's job works out for its entries: the same order
// as the interface thread's sort, taken without sorting, dropped or
// carried along as the entries change.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/file_list/file_list_test_entries.h"
#include "native/file_list/displayed_entries.h"
#include "native/file_list/file_entry_order.h"
#include "native/file_list/listing/background_listing.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/folder_changes.h"
#include "native/file_list/listing/folder_entries.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using testing::file_entry;
using testing::folder_entry;
using Names = std::vector<std::string>;

constexpr NativeSortKey kKeys[] = {NativeSortKey::Name, NativeSortKey::DateModified, NativeSortKey::Type,
                                   NativeSortKey::Size};

// Entries of one folder in listing order: names that tie once lower-cased,
// digits as text, a name that is not ASCII, equal sizes and times, absent
// ones, every kind, hidden and protected names, folders with times.
std::vector<FileEntry> listed_entries() {
  std::vector<FileEntry> entries = {
      file_entry("README", 10, 300),        file_entry("Readme", 10, 300),     file_entry("b10.txt", 7, 100),
      file_entry("b2.txt", 7, 100),         file_entry("\u00C4pfel.png", 2, 50), file_entry("photo.PNG", 900, 5),
      file_entry("main.rs", 7, 300),        file_entry("notes.pdf"),          file_entry("pack.zip", 0, 0),
      file_entry(".profile", 3, 200),       file_entry("desktop.ini", 1, 1),  file_entry("zeta", 7, 100),
      folder_entry("Zeta", 400),            folder_entry("alpha"),            folder_entry(".git", 10),
      folder_entry("beta", 400),
  };
  native_sort_file_entries(entries);
  return entries;
}

Names names_of(const std::vector<const FileEntry*>& entries) {
  Names names;
  for (const FileEntry* entry : entries) names.push_back(entry->name);
  return names;
}

struct Shown {
  Names names;
  std::uint64_t sorts = 0;  // made by the interface thread for it
};

Shown shown(const NativeFolderEntries& entries, NativeSortKey key, bool descending, const NativeViewOptions& options,
            NativeContentFilter filter = NativeContentFilter::All, const NativeFolderEntries* placeholders = nullptr) {
  NativeDisplayedEntriesSource source;
  source.entries = &entries;
  source.placeholders = placeholders;
  NativeFileViewSettings settings;
  settings.sort_key = key;
  settings.sort_descending = descending;
  settings.content_filter = filter;
  const std::uint64_t before = native_view_sorts_on_this_thread();
  Shown result{names_of(native_displayed_entry_pointers(source, settings, options)), 0};
  result.sorts = native_view_sorts_on_this_thread() - before;
  return result;
}

// What the arrival takes: the job's result for `sort`, assigned as a listing.
NativeFolderEntries listed_for(const NativeViewSort& sort) {
  NativeDirectoryEntriesLoadResult result = native_prepared_listing_result("/data", listed_entries(), sort);
  NativeFolderEntries entries;
  entries.assign_listing(NativeListedEntries{std::move(*result.entries), result.view_order});
  return entries;
}

TEST(ListingViewOrder, TheJobsOrderIsTheInterfaceThreadsSortForEveryKeyAndDirection) {
  // The same entries in no known order: what the interface thread sorts.
  const NativeFolderEntries unordered(listed_entries());
  NativeViewOptions all;
  all.show_hidden = true;
  all.hide_protected_os_files = false;
  const NativeViewOptions usual;  // hidden and protected items hidden
  for (const NativeSortKey key : kKeys) {
    for (const bool descending : {false, true}) {
      const NativeFolderEntries listed = listed_for(native_view_sort(key, descending));
      // The job gives its own order only where the listing order is not it.
      EXPECT_EQ(listed.view_order() == nullptr, key == NativeSortKey::Name && !descending);
      for (const NativeViewOptions& options : {all, usual}) {
        for (const NativeContentFilter filter : {NativeContentFilter::All, NativeContentFilter::Pictures}) {
          const Shown sorted = shown(unordered, key, descending, options, filter);
          const Shown taken = shown(listed, key, descending, options, filter);
          const std::string what = "key " + std::to_string(static_cast<int>(key)) + (descending ? " down" : " up") +
                                   (options.show_hidden ? ", all" : ", usual") +
                                   (filter == NativeContentFilter::All ? "" : ", pictures");
          EXPECT_EQ(taken.names, sorted.names) << what;
          EXPECT_EQ(sorted.sorts, 1u) << what;
          EXPECT_EQ(taken.sorts, 0u) << what;
        }
      }
    }
  }
  // One spot check of the order itself: folders first either way, names
  // that tie lower-cased by their bytes, reversed in the descending order.
  const NativeFolderEntries by_size = listed_for(native_view_sort(NativeSortKey::Size, true));
  EXPECT_EQ(shown(by_size, NativeSortKey::Size, true, usual).names,
            (Names{"Zeta", "beta", "alpha", "photo.PNG", "Readme", "README", "zeta", "main.rs", "b2.txt", "b10.txt",
                   "\u00C4pfel.png", "pack.zip", "notes.pdf"}));
}

TEST(ListingViewOrder, ASortOtherThanTheJobsIsSortedOnTheInterfaceThread) {
  const NativeFolderEntries unordered(listed_entries());
  const NativeViewOptions usual;
  // The job was given the size; the user sorted by date meanwhile.
  const NativeFolderEntries listed = listed_for(native_view_sort(NativeSortKey::Size, false));
  for (const bool descending : {false, true}) {
    const Shown taken = shown(listed, NativeSortKey::DateModified, descending, usual);
    EXPECT_EQ(taken.names, shown(unordered, NativeSortKey::DateModified, descending, usual).names);
    EXPECT_EQ(taken.sorts, 1u);
  }
  // The other direction of the job's key, too.
  EXPECT_EQ(shown(listed, NativeSortKey::Size, true, usual).names,
            shown(unordered, NativeSortKey::Size, true, usual).names);
  // A Type order made for other labels (another language) is not taken.
  NativeViewSort other_labels = native_view_sort(NativeSortKey::Type, false);
  other_labels.kind_ranks = {5, 4, 3, 2, 1, 0};
  const NativeFolderEntries typed = listed_for(other_labels);
  const Shown by_type = shown(typed, NativeSortKey::Type, false, usual);
  EXPECT_EQ(by_type.names, shown(unordered, NativeSortKey::Type, false, usual).names);
  EXPECT_EQ(by_type.sorts, 1u);
}

TEST(ListingViewOrder, PlaceholdersAndChangesEndTheOrderOrKeepIt) {
  const NativeViewOptions usual;
  const NativeFolderEntries unordered(listed_entries());
  NativeFolderEntries listed = listed_for(native_view_sort(NativeSortKey::Size, false));
  // Placeholders appended are sorted in with the rest; none at all change nothing.
  const NativeFolderEntries placeholders(std::vector<FileEntry>{file_entry("aaa.txt", 8, 1)});
  const NativeFolderEntries no_placeholders;
  const Shown with = shown(listed, NativeSortKey::Size, false, usual, NativeContentFilter::All, &placeholders);
  EXPECT_EQ(with.names,
            shown(unordered, NativeSortKey::Size, false, usual, NativeContentFilter::All, &placeholders).names);
  EXPECT_EQ(with.sorts, 1u);
  EXPECT_EQ(shown(listed, NativeSortKey::Size, false, usual, NativeContentFilter::All, &no_placeholders).sorts, 0u);

  // A change drops the view order but keeps the listing order; a copy keeps both.
  const NativeFolderEntries copy = listed;
  EXPECT_EQ(copy.view_order(), listed.view_order());
  EXPECT_TRUE(listed.change([](std::vector<FileEntry>& entries) {
    entries.pop_back();
    return true;
  }));
  EXPECT_EQ(listed.view_order(), nullptr);
  EXPECT_TRUE(listed.in_listing_order());
  EXPECT_EQ(shown(listed, NativeSortKey::Name, false, usual).sorts, 0u);
  // Entries assigned without a listing are in no known order.
  listed.assign(listed_entries());
  EXPECT_FALSE(listed.in_listing_order());
  EXPECT_EQ(shown(listed, NativeSortKey::Name, false, usual).sorts, 1u);
  // The order of another list is not taken.
  NativeListedEntries short_list{listed_entries(), copy.view_order()};
  short_list.entries.pop_back();
  NativeFolderEntries mismatched;
  mismatched.assign_listing(std::move(short_list));
  EXPECT_EQ(mismatched.view_order(), nullptr);
  EXPECT_TRUE(mismatched.in_listing_order());
}

FileEntry entry_at(const std::string& name, std::uint64_t size, std::int64_t modified) {
  FileEntry entry = FileEntry::in_folder(SharedFolderPath(fs::path("/d")), name);
  entry.kind = FileKind::from_extension(entry.extension(), false);
  entry.size = size;
  entry.modified = FileTime(std::chrono::seconds(modified));
  entry.is_symlink = false;
  return entry;
}

TEST(ListingViewOrder, AMergeOfChangedItemsCarriesTheViewOrderAlong) {
  // A fake disk: name -> (size, time).
  struct Item {
    std::uint64_t size;
    std::int64_t modified;
  };
  std::map<std::string, Item> disk;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "item" + std::to_string(i) + (i % 3 == 0 ? ".png" : ".txt");
    disk[name] = {static_cast<std::uint64_t>((i * 37) % 50), (i * 11) % 40};
  }
  std::vector<FileEntry> before;
  for (const auto& [name, item] : disk) before.push_back(entry_at(name, item.size, item.modified));
  native_sort_file_entries(before);
  // Removed, grown, touched, new, and a name that ties another lower-cased.
  std::vector<fs::path> changed;
  for (const char* name : {"item3.png", "item10.txt", "item200.txt"}) {
    disk.erase(name);
    changed.push_back(fs::path("/d") / name);
  }
  for (const char* name : {"item11.txt", "item12.png", "item299.txt"}) {
    disk[name].size += 1000;
    disk[name].modified += 1;
    changed.push_back(fs::path("/d") / name);
  }
  for (const char* name : {"ITEM5.txt", "new.png", "aaa.txt", "zzz.txt"}) {
    disk[name] = {25, 20};
    changed.push_back(fs::path("/d") / name);
  }
  const auto reader = [&](const fs::path& path) -> Result<std::optional<FileEntry>> {
    const auto found = disk.find(path.filename().string());
    if (found == disk.end()) return std::optional<FileEntry>();
    return std::optional(entry_at(found->first, found->second.size, found->second.modified));
  };
  for (const NativeSortKey key : kKeys) {
    for (const bool descending : {false, true}) {
      const NativeViewSort sort = native_view_sort(key, descending);
      const NativeEntryViewOrder order{sort, native_view_order(before, sort)};
      std::vector<FileEntry> after = before;
      NativeFolderMergeMoves moves;
      ASSERT_TRUE(native_merge_folder_changes(after, changed, reader, native_listing_order_less, &moves));
      ASSERT_EQ(after.size(), disk.size());
      const std::shared_ptr<const NativeEntryViewOrder> carried = native_view_order_after_merge(order, moves, after);
      ASSERT_NE(carried, nullptr);
      EXPECT_EQ(carried->sort, sort);
      EXPECT_EQ(carried->positions, native_view_order(after, sort))
          << "key " << static_cast<int>(key) << (descending ? " down" : " up");
    }
  }
}

TEST(ListingViewOrder, AnEntryIsFoundInTheListingByItsName) {
  std::vector<FileEntry> entries;
  for (const char* name : {"b2.txt", "README", "Readme", "\u00C4pfel", "\u00E9clair", "a", "_under", "zebra"}) {
    entries.push_back(FileEntry::in_folder(SharedFolderPath(fs::path("/data")), name));
  }
  for (const char* name : {"Zeta", "alpha", "\u00C9t\u00E9"}) {
    FileEntry folder = FileEntry::in_folder(SharedFolderPath(fs::path("/data")), name);
    folder.is_dir = true;
    entries.push_back(std::move(folder));
  }
  native_sort_file_entries(entries);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(native_listing_position_of(entries, entries[i].path()), std::optional<std::size_t>(i)) << entries[i].name;
  }
  for (const char* absent : {"/data/readme", "/data/b3.txt", "/elsewhere/zebra", "/data/", "/data/zebra/"}) {
    EXPECT_EQ(native_listing_position_of(entries, absent), std::nullopt) << absent;
  }
}

}  // namespace
}  // namespace quillmere::native
