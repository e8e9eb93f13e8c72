/*
 * Checks the order in which a view lists its entries, through the sort of a whole list and through
 * the comparison of a single pair, which must agree. Folders come before files in either
 * direction, the chosen key decides within each block, and names break ties. Entries that still
 * tie keep the order they came in, so the sort has to be stable.
 */
#include "native/file_list/file_entry_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/file_list/file_list_test_entries.h"
#include "native/formatting_files/file_type_labels.h"

namespace quillmere::native {
namespace {

using testing::file_entry;
using testing::folder_entry;
using testing::names_of;

// The folders tell case-blind order from byte order: "alpha" comes before "Zeta" only once
// lower-cased, as "Z" (0x5A) is below "a" (0x61). README and Readme are equal when lower-cased, so
// they need the second comparison by bytes.
std::vector<FileEntry> mixed_names() {
  return {
      file_entry("zebra"),     file_entry("b2.txt"), folder_entry("Zeta"),     file_entry("Readme"),
      file_entry("b10.txt"),   file_entry("README"), file_entry("\u00C4pfel"), folder_entry("alpha"),
      file_entry("\u00E9clair"), file_entry("B3.txt"), file_entry("_under"),     file_entry("a"),
  };
}

TEST(FileEntryOrderTest, ByNameInBothDirections) {
  struct Case {
    bool descending;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // Lower-cased bytes: digits as text ("b10" before "b2"), "_" (0x5F) before letters,
      // non-ASCII after ASCII ("ä" 0xC3 0xA4 before "é" 0xC3 0xA9); README before Readme by bytes.
      {false,
       {"alpha", "Zeta", "_under", "a", "b10.txt", "b2.txt", "B3.txt", "README", "Readme", "zebra", "\u00C4pfel",
        "\u00E9clair"}},
      // Folders stay first; inside each block everything is reversed.
      {true,
       {"Zeta", "alpha", "\u00E9clair", "\u00C4pfel", "zebra", "Readme", "README", "B3.txt", "b2.txt", "b10.txt", "a",
        "_under"}},
  };
  for (const auto& c : cases) {
    auto entries = mixed_names();
    sort_file_entries_for_view(entries, c.descending, NativeSortKey::Name);
    EXPECT_EQ(names_of(entries), c.expected) << "descending=" << c.descending;
  }
}

// Descending order must reverse the comparison, not the sorted list: a reversed list would give
// "/three", "/two", "/one".
TEST(FileEntryOrderTest, IdenticalNamesKeepTheirOrderInBothDirections) {
  for (bool descending : {false, true}) {
    std::vector<FileEntry> entries{file_entry("same", 1, 5, "/one"), file_entry("other"),
                                   file_entry("same", 1, 5, "/two"), file_entry("same", 1, 5, "/three")};
    // The same list is sorted again by each key in turn, so the three equal entries must keep
    // their order through all four sorts.
    for (auto key : {NativeSortKey::Name, NativeSortKey::DateModified, NativeSortKey::Size, NativeSortKey::Type}) {
      sort_file_entries_for_view(entries, descending, key);
      std::vector<std::string> folders;
      for (const auto& entry : entries) {
        if (entry.name == "same") folders.push_back(entry.path().parent_path().string());
      }
      EXPECT_EQ(folders, (std::vector<std::string>{"/one", "/two", "/three"}))
          << "key=" << static_cast<int>(key) << " descending=" << descending;
    }
  }
}

TEST(FileEntryOrderTest, ByDateSizeWithNameTieBreaks) {
  struct Case {
    NativeSortKey key;
    bool descending;
    std::vector<std::string> expected;
  };
  // Each case gets a fresh list, so no order is carried over from an earlier sort. "a" and "b"
  // share both size and time, which leaves the name to part them.
  auto fixture = [] {
    return std::vector<FileEntry>{
        file_entry("b", 10, 200),       file_entry("a", 10, 200),       file_entry("old", 5, -100),
        file_entry("undated", std::nullopt, std::nullopt), file_entry("big", 900, 100),
        folder_entry("dir", 1000),      file_entry("new", 0, 300),
    };
  };
  // Descending reverses the tie-break as well: "a" and "b", both at 200, come out as "b", "a". The
  // folder leads in all four cases because its kind is compared before the key.
  const Case cases[] = {
      // A time before 1970 comes before an absent time (which counts as the epoch).
      {NativeSortKey::DateModified, false, {"dir", "old", "undated", "big", "a", "b", "new"}},
      {NativeSortKey::DateModified, true, {"dir", "new", "b", "a", "big", "undated", "old"}},
      // An absent size counts as 0 and ties with "new" (0), broken by the name.
      {NativeSortKey::Size, false, {"dir", "new", "undated", "old", "a", "b", "big"}},
      {NativeSortKey::Size, true, {"dir", "big", "b", "a", "old", "undated", "new"}},
  };
  for (const auto& c : cases) {
    auto entries = fixture();
    sort_file_entries_for_view(entries, c.descending, c.key);
    EXPECT_EQ(names_of(entries), c.expected) << "key=" << static_cast<int>(c.key) << " descending=" << c.descending;
  }
}

TEST(FileEntryOrderTest, ByTypeFollowsTheKindLabelsThenNames) {
  std::vector<FileEntry> entries{file_entry("z.png"),  file_entry("a.txt"), file_entry("m.zip"), file_entry("b.rs"),
                                 file_entry("c.bin"), file_entry("a.png"), folder_entry("f")};
  sort_file_entries_for_view(entries, false, NativeSortKey::Type);
  ASSERT_EQ(entries.front().name, "f");
  // Index 0 is the folder and index 1 the first file, so 2 is the first index with a file before
  // it.
  for (std::size_t i = 2; i < entries.size(); ++i) {
    // The expected order is read from the labels themselves, so the test depends on no particular
    // label text.
    const auto previous = native_file_type_label(entries[i - 1].kind);
    const auto current = native_file_type_label(entries[i].kind);
    EXPECT_LE(previous, current) << entries[i - 1].name << " / " << entries[i].name;
    if (previous == current) {
      // Strictly less is right here because no two files in the list share a name.
      EXPECT_LT(entries[i - 1].name, entries[i].name);
    }
  }
}

TEST(FileEntryOrderTest, PairComparisonAgreesWithTheSort) {
  for (auto key : {NativeSortKey::Name, NativeSortKey::DateModified, NativeSortKey::Type, NativeSortKey::Size}) {
    for (bool descending : {false, true}) {
      auto entries = mixed_names();
      // The remainders repeat: sizes run 0, 3, 2, 1 and times 0, 2, 1, so the twelve entries hold
      // many ties, and the comparison must reach the names under these keys too.
      for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].size = (i * 7) % 4;
        entries[i].modified = FileTime(std::chrono::seconds((i * 5) % 3));
      }
      sort_file_entries_for_view(entries, descending, key);
      for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_TRUE(compare_file_entries_for_view(entries[i - 1], entries[i], descending, key) <= 0)
            << entries[i - 1].name << " / " << entries[i].name;
        // Swapping the arguments must mirror the result; a comparison that put both entries first
        // would pass the check above but fail here.
        EXPECT_TRUE(compare_file_entries_for_view(entries[i], entries[i - 1], descending, key) >= 0);
      }
    }
  }
  // Descending does not touch the rule that folders come first, even with a folder named "z"
  // against a file named "a".
  EXPECT_EQ(compare_file_entries_for_view(folder_entry("z"), file_entry("a"), true, NativeSortKey::Name),
            std::strong_ordering::less);
  // The folder an entry lies in is no part of the comparison, so entries alike in all else are
  // equal and only the stable sort fixes their order.
  EXPECT_EQ(compare_file_entries_for_view(file_entry("x", 1, 1, "/p"), file_entry("x", 1, 1, "/q"), true,
                                          NativeSortKey::Size),
            std::strong_ordering::equal);
}

// An empty list and a list of one have no pair to compare and must come back unchanged.
TEST(FileEntryOrderTest, ShortListsAreLeftAlone) {
  std::vector<FileEntry> none;
  sort_file_entries_for_view(none, false, NativeSortKey::Name);
  EXPECT_TRUE(none.empty());
  std::vector<FileEntry> one{file_entry("only")};
  sort_file_entries_for_view(one, true, NativeSortKey::Size);
  EXPECT_EQ(names_of(one), std::vector<std::string>{"only"});
}

}  // namespace
}  // namespace quillmere::native
