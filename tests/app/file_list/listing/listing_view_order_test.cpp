// The view orders a listing's job works out for its entries: the same
// orders as the interface thread's sort in every key and direction, walked
// without sorting, dropped or carried along as the entries change.

#include <gtest/gtest.h>

#include <algorithm>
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
  for (const FileEntry* entry : entries) names.push_back(entry->name.str());
  return names;
}

struct Shown {
  Names names;
  Names paths;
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
  const std::vector<const FileEntry*> displayed = native_displayed_entry_pointers(source, settings, options);
  Shown result{names_of(displayed), {}, native_view_sorts_on_this_thread() - before};
  for (const FileEntry* entry : displayed) result.paths.push_back(entry->path().native());
  return result;
}

// What the arrival takes: the job's result, assigned as a listing.
NativeFolderEntries listed_for(std::vector<FileEntry> listing, const NativeKindRanks& ranks) {
  NativeDirectoryEntriesLoadResult result = native_prepared_listing_result("/data", std::move(listing), ranks);
  NativeFolderEntries entries;
  entries.assign_listing(NativeListedEntries{std::move(*result.entries), result.view_orders});
  return entries;
}
NativeFolderEntries listed() { return listed_for(listed_entries(), native_kind_label_ranks()); }

std::string case_name(NativeSortKey key, bool descending) {
  return "key " + std::to_string(static_cast<int>(key)) + (descending ? " down" : " up");
}

TEST(ListingViewOrder, TheJobsOrdersAreTheInterfaceThreadsSortForEveryKeyAndDirection) {
  // The same entries in no known order: what the interface thread sorts.
  const NativeFolderEntries unordered(listed_entries());
  NativeViewOptions all;
  all.show_hidden = true;
  all.hide_protected_os_files = false;
  const NativeViewOptions usual;  // hidden and protected items hidden
  // One listing serves every sort: a header click sorts nothing.
  const NativeFolderEntries taken_listing = listed();
  ASSERT_NE(taken_listing.view_orders(), nullptr);
  for (const NativeSortKey key : kKeys) {
    for (const bool descending : {false, true}) {
      for (const NativeViewOptions& options : {all, usual}) {
        for (const NativeContentFilter filter : {NativeContentFilter::All, NativeContentFilter::Pictures}) {
          const Shown sorted = shown(unordered, key, descending, options, filter);
          const Shown taken = shown(taken_listing, key, descending, options, filter);
          const std::string what = case_name(key, descending) + (options.show_hidden ? ", all" : ", usual") +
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
  EXPECT_EQ(shown(taken_listing, NativeSortKey::Size, true, usual).names,
            (Names{"Zeta", "beta", "alpha", "photo.PNG", "Readme", "README", "zeta", "main.rs", "b2.txt", "b10.txt",
                   "\u00C4pfel.png", "pack.zip", "notes.pdf"}));
}

TEST(ListingViewOrder, OrdersThatDoNotFitTheSortAreNotTaken) {
  const NativeViewOptions usual;
  const NativeFolderEntries unordered(listed_entries());
  // A Type order made for other labels (another language) is not taken.
  const NativeFolderEntries typed = listed_for(listed_entries(), {5, 4, 3, 2, 1, 0});
  const Shown by_type = shown(typed, NativeSortKey::Type, false, usual);
  EXPECT_EQ(by_type.names, shown(unordered, NativeSortKey::Type, false, usual).names);
  EXPECT_EQ(by_type.sorts, 1u);
  EXPECT_EQ(shown(typed, NativeSortKey::Size, true, usual).sorts, 0u);

  // Two entries of one name (a folder and its twin, names not valid UTF-8
  // shown alike): ties keep the listing order in both directions, which a
  // reversed order would not, so the descending sorts are made as before.
  std::vector<FileEntry> twins = listed_entries();
  twins.push_back(file_entry("b2.txt", 7, 100, "/twin"));
  native_sort_file_entries(twins);
  const NativeFolderEntries twins_unordered(twins);
  const NativeFolderEntries twins_listed = listed_for(twins, native_kind_label_ranks());
  for (const NativeSortKey key : kKeys) {
    for (const bool descending : {false, true}) {
      const Shown taken = shown(twins_listed, key, descending, usual);
      EXPECT_EQ(taken.paths, shown(twins_unordered, key, descending, usual).paths) << case_name(key, descending);
      EXPECT_EQ(taken.sorts, descending ? 1u : 0u) << case_name(key, descending);
    }
  }
}

TEST(ListingViewOrder, PlaceholdersAndChangesEndTheOrderOrKeepIt) {
  const NativeViewOptions usual;
  const NativeFolderEntries unordered(listed_entries());
  NativeFolderEntries listing = listed();
  // Placeholders appended are sorted in with the rest; none at all change nothing.
  const NativeFolderEntries placeholders(std::vector<FileEntry>{file_entry("aaa.txt", 8, 1)});
  const NativeFolderEntries no_placeholders;
  const Shown with = shown(listing, NativeSortKey::Size, false, usual, NativeContentFilter::All, &placeholders);
  EXPECT_EQ(with.names,
            shown(unordered, NativeSortKey::Size, false, usual, NativeContentFilter::All, &placeholders).names);
  EXPECT_EQ(with.sorts, 1u);
  EXPECT_EQ(shown(listing, NativeSortKey::Size, false, usual, NativeContentFilter::All, &no_placeholders).sorts, 0u);

  // A change drops the view orders but keeps the listing order; a copy keeps both.
  const NativeFolderEntries copy = listing;
  EXPECT_EQ(copy.view_orders(), listing.view_orders());
  EXPECT_TRUE(listing.change([](std::vector<FileEntry>& entries) {
    entries.pop_back();
    return true;
  }));
  EXPECT_EQ(listing.view_orders(), nullptr);
  EXPECT_TRUE(listing.in_listing_order());
  EXPECT_EQ(shown(listing, NativeSortKey::Name, false, usual).sorts, 0u);
  EXPECT_EQ(shown(listing, NativeSortKey::Name, true, usual).sorts, 1u);
  // Entries assigned without a listing are in no known order.
  listing.assign(listed_entries());
  EXPECT_FALSE(listing.in_listing_order());
  EXPECT_EQ(shown(listing, NativeSortKey::Name, false, usual).sorts, 1u);
  // The orders of another list are not taken.
  NativeListedEntries short_list{listed_entries(), copy.view_orders()};
  short_list.entries.pop_back();
  NativeFolderEntries mismatched;
  mismatched.assign_listing(std::move(short_list));
  EXPECT_EQ(mismatched.view_orders(), nullptr);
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

// `count` items, so that a large folder's orders (made on threads) are
// carried as a small one's.
void expect_a_merge_carries_the_view_orders(int count) {
  SCOPED_TRACE(count);
  // A fake disk: name -> (size, time).
  struct Item {
    std::uint64_t size;
    std::int64_t modified;
  };
  std::map<std::string, Item> disk;
  for (int i = 0; i < count; ++i) {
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
  const NativeKindRanks ranks = native_kind_label_ranks();
  const NativeDirectoryEntriesLoadResult job = native_prepared_listing_result("/d", before, ranks);
  std::vector<FileEntry> after = before;
  NativeFolderMergeMoves moves;
  ASSERT_TRUE(native_merge_folder_changes(after, changed, reader, native_listing_order_less, &moves));
  ASSERT_EQ(after.size(), disk.size());
  const std::shared_ptr<const NativeEntryViewOrders> carried =
      native_view_orders_after_merge(*job.view_orders, moves, after);
  ASSERT_NE(carried, nullptr);
  // The carried orders are the ones a listing of the changed folder has.
  const NativeDirectoryEntriesLoadResult fresh = native_prepared_listing_result("/d", after, ranks);
  EXPECT_EQ(carried->folders, fresh.view_orders->folders);
  EXPECT_TRUE(carried->distinct_names);
  for (const NativeSortKey key : {NativeSortKey::DateModified, NativeSortKey::Type, NativeSortKey::Size}) {
    EXPECT_EQ(*carried->ascending(key), *fresh.view_orders->ascending(key)) << case_name(key, false);
  }
  NativeFolderEntries merged;
  merged.assign_listing(NativeListedEntries{after, carried});
  const NativeFolderEntries unordered(after);
  const NativeViewOptions usual;
  for (const NativeSortKey key : kKeys) {
    for (const bool descending : {false, true}) {
      const Shown taken = shown(merged, key, descending, usual);
      EXPECT_EQ(taken.names, shown(unordered, key, descending, usual).names) << case_name(key, descending);
      EXPECT_EQ(taken.sorts, 0u) << case_name(key, descending);
    }
  }
  // A new entry whose name ties its neighbour's (names not valid UTF-8
  // shown alike) cannot be placed as a sort would: the orders are dropped.
  std::vector<FileEntry> with_twin = after;
  const auto twin_at = static_cast<std::uint32_t>(
      std::ranges::find(with_twin, std::string("item1.txt"), &FileEntry::name) - with_twin.begin());
  with_twin.insert(with_twin.begin() + twin_at + 1, entry_at("item1.txt", 3, 3));
  NativeFolderMergeMoves twin_moves;
  for (std::uint32_t i = 0; i < after.size(); ++i) twin_moves.place_of_old.push_back(i <= twin_at ? i : i + 1);
  twin_moves.placed = {twin_at + 1};
  EXPECT_EQ(native_view_orders_after_merge(*carried, twin_moves, with_twin), nullptr);
}

TEST(ListingViewOrder, AMergeOfChangedItemsCarriesTheViewOrderAlong) {
  expect_a_merge_carries_the_view_orders(300);
  expect_a_merge_carries_the_view_orders(70'000);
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
