/*
 * Checks how a sorted file list is cut into labelled groups by name range, size, local
 * modification day or type. The tests build entries, pass them with a group key, a direction flag
 * and a sort key to grouped_file_entries_for_view, and compare labels and names in order, because
 * group order and the order inside a group both come from the sort. Name and size labels are also
 * checked one entry at a time through native_file_group_label. The date tests depend on the
 * process time zone, so a ScopedTimeZone must be alive before they group anything.
 */
#include "native/file_list/file_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/file_list/file_list_test_entries.h"
#include "native/file_list/cell_labels.h"
#include "native/formatting_files/file_type_labels.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

using testing::file_entry;
using testing::folder_entry;
using testing::names_of;
using testing::ScopedTimeZone;

using GroupShape = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Reduces groups to pairs of label and names in their given order, so one EXPECT_EQ catches a
// wrong label, a misplaced entry or a wrong group order.
GroupShape shape_of(const std::vector<NativeFileGroup>& groups) {
  GroupShape shape;
  for (const auto& group : groups) shape.emplace_back(group.label, names_of(group.entries));
  return shape;
}

// A group takes its place from its first entry in the sorted list, not from its label. Ascending
// order gives the folder Zeta, then 7up, then alpha, hence Q - Z, 0 - 9, A - H. Descending order
// swaps the two files, but the folder stays in front.
TEST(FileGroupsTest, GroupOrderFollowsTheSortedEntries) {
  std::vector<FileEntry> entries{file_entry("alpha"), file_entry("7up"), folder_entry("Zeta")};
  EXPECT_EQ(shape_of(grouped_file_entries_for_view(entries, NativeGroupKey::Name, false, NativeSortKey::Name)),
            (GroupShape{{"Q - Z", {"Zeta"}}, {"0 - 9", {"7up"}}, {"A - H", {"alpha"}}}));
  EXPECT_EQ(shape_of(grouped_file_entries_for_view(entries, NativeGroupKey::Name, true, NativeSortKey::Name)),
            (GroupShape{{"Q - Z", {"Zeta"}}, {"A - H", {"alpha"}}, {"0 - 9", {"7up"}}}));
}

// By name the list runs from a to g, so the sizes met are huge, small, huge, small, small, large,
// small. Entry c must go back into the group that a opened instead of starting a second Huge
// group.
TEST(FileGroupsTest, EntriesKeepTheirSortOrderInsideEveryGroup) {
  // The largest group (Small) neither comes first nor holds its entries side by side.
  std::vector<FileEntry> entries{
      file_entry("e", 5), file_entry("a", 200'000'000), file_entry("d", 4), file_entry("c", 300'000'000),
      file_entry("b", 3), file_entry("f", 2'000'000),   file_entry("g", 1)};
  EXPECT_EQ(shape_of(grouped_file_entries_for_view(entries, NativeGroupKey::Size, false, NativeSortKey::Name)),
            (GroupShape{{native_text("group.size.huge"), {"a", "c"}},
                        {native_text("group.size.small"), {"b", "d", "e", "g"}},
                        {native_text("group.size.large"), {"f"}}}));
  // These names all fall in A to H, so descending order shows up as a single reversed group.
  EXPECT_EQ(shape_of(grouped_file_entries_for_view(entries, NativeGroupKey::Name, true, NativeSortKey::Name)),
            (GroupShape{{"A - H", {"g", "f", "e", "d", "c", "b", "a"}}}));
}

// The first letter or digit decides the range, and spaces, punctuation and symbols before it are
// passed over: "(zcopy) a" goes by z and "  ~~ 42" by 4. A letter or digit outside ASCII ends the
// search with Other, so the c in the accented "eclair" is not reached. A name with no letter or
// digit is Other as well.
TEST(FileGroupsTest, NameLabels) {
  struct Case {
    const char* name;
    const char* label;
  };
  const Case cases[] = {
      {"apple", "A - H"},
      {"Hotel", "A - H"},
      {"india", "I - P"},
      {"Papa", "I - P"},
      {"quebec", "Q - Z"},
      {"zulu", "Q - Z"},
      {"0day", "0 - 9"},
      {"9lives", "0 - 9"},
      {"_build", "A - H"},
      {"(zcopy) a", "Q - Z"},
      {"  ~~ 42", "0 - 9"},
      {"\uD55C\uAE00", "Other"},
      {"\u00E9clair", "Other"},
      {"!!!", "Other"},
      {"", "Other"},
      {"\u2605star", "Q - Z"},
      {"\u0663 arabic three", "Other"},  // a non-ASCII digit
  };
  for (const auto& c : cases)
    EXPECT_EQ(native_file_group_label(file_entry(c.name), NativeGroupKey::Name), c.label) << c.name;
}

// Lower bounds are inclusive: 102400 (100 * 1024) opens Medium, 1048576 (1024 * 1024) Large and
// 134217728 (128 * 1024 * 1024) Huge, and one byte less stays in the group below. A missing size
// gives the folders label even for a file entry, while a size of 0 is Small.
TEST(FileGroupsTest, SizeLabelsAtTheBoundaries) {
  struct Case {
    std::optional<std::uint64_t> size;
    const char* key;
  };
  const Case cases[] = {
      {std::nullopt, "group.size.folders"}, {0, "group.size.small"},        {102399, "group.size.small"},
      {102400, "group.size.medium"},        {1048575, "group.size.medium"}, {1048576, "group.size.large"},
      {134217727, "group.size.large"},      {134217728, "group.size.huge"}, {~std::uint64_t{0}, "group.size.huge"},
  };
  // A missing size prints as 0 in a failure message, just like the real zero case.
  for (const auto& c : cases) {
    EXPECT_EQ(native_file_group_label(file_entry("f", c.size), NativeGroupKey::Size), native_text(c.key))
        << c.size.value_or(0);
  }
  EXPECT_EQ(native_file_group_label(folder_entry("d"), NativeGroupKey::Size), native_text("group.size.folders"));
}

// Sorted by name, a opens the March 2 group before b opens March 1, although b is older. Entry c,
// an hour after a, rejoins the first group and e rejoins the second. Entry d has no time and gets
// its own group.
TEST(FileGroupsTest, DateGroupsAreLocalDaysInFirstEntryOrder) {
  const ScopedTimeZone zone("Asia/Seoul");  // UTC+9, no daylight saving
  // 2026-03-01 14:59:59 UTC is 23:59:59 in Seoul; a second later it is March 2.
  const std::int64_t last_second_of_march_1 = 1772377199;
  std::vector<FileEntry> entries{file_entry("a", 1, last_second_of_march_1 + 1),
                                 file_entry("b", 1, last_second_of_march_1),
                                 file_entry("c", 1, last_second_of_march_1 + 1 + 3600), file_entry("d"),
                                 file_entry("e", 1, last_second_of_march_1 - 3600)};
  EXPECT_EQ(shape_of(grouped_file_entries_for_view(entries, NativeGroupKey::DateModified, false, NativeSortKey::Name)),
            (GroupShape{{"2026-03-02", {"a", "c"}}, {"2026-03-01", {"b", "e"}}, {"Unknown date", {"d"}}}));
}

TEST(FileGroupsTest, DateGroupsInZonesWithOddOffsetsAndDaylightSaving) {
  struct Case {
    const char* zone;
    std::int64_t seconds;
    const char* label;
  };
  // Neighbouring seconds sit on both sides of a local midnight. The New York day runs from
  // 1772946000 to 1773028800, which is 82800 seconds or 23 hours, so adding 24 hours to its
  // midnight would overshoot the next one. The second before 1970 belongs to 1969-12-31, so times
  // must round down, not toward zero.
  const Case cases[] = {
      // Kathmandu is UTC+5:45: local midnight falls on a quarter hour of UTC.
      {"Asia/Kathmandu", 1772388899, "2026-03-01"},  // 18:14:59 UTC
      {"Asia/Kathmandu", 1772388900, "2026-03-02"},  // 18:15:00 UTC
      // New York moves to daylight time on 2026-03-08; that day has 23 hours.
      {"America/New_York", 1772945999, "2026-03-07"},
      {"America/New_York", 1772946000, "2026-03-08"},
      {"America/New_York", 1773028799, "2026-03-08"},
      {"America/New_York", 1773028800, "2026-03-09"},
      {"UTC", 0, "1970-01-01"},
      {"UTC", -1, "1969-12-31"},
  };
  for (const auto& c : cases) {
    const ScopedTimeZone zone(c.zone);
    // Group two entries so that the per-call date cache is exercised too.
    std::vector<FileEntry> entries{file_entry("x", 1, c.seconds - 1), file_entry("y", 1, c.seconds)};
    // Entry x is one second older than y and sorts first. Whether they share a day or y opens a
    // second group, y is the last entry of the last group.
    const auto groups =
        grouped_file_entries_for_view(entries, NativeGroupKey::DateModified, false, NativeSortKey::Name);
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // grouped.
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.back().label, c.label) << c.zone << " " << c.seconds;
    EXPECT_EQ(groups.back().entries.back().name, "y");
  }
}

// Compares each entry's group label with native_local_date_label for that entry's time alone, so a
// day boundary wrongly carried over from one entry to another shows up near the clock changes.
TEST(FileGroupsTest, DateGroupsAgreeWithTheLocalDateOfEveryEntryAroundClockChanges) {
  struct Case {
    const char* zone;
    std::int64_t change;  // a clock change (or leap second) in that zone
  };
  const Case cases[] = {
      {"America/New_York", 1772953200},     // 2026-03-08 02:00 becomes 03:00
      {"America/Havana", 1772946000},       // 2026-03-08 00:00 becomes 01:00: the day starts at 01:00
      {"America/Santiago", 1775358000},     // 2026-04-05 00:00 becomes 2026-04-04 23:00 again
      {"America/Santiago", 1788667200},     // 2026-09-06 00:00 becomes 01:00
      {"Australia/Lord_Howe", 1775314800},  // 2026-04-05 02:00 becomes 01:30
      {"Asia/Kathmandu", 1772388900},       // no change: midnight on a quarter hour of UTC
      {"right/UTC", 1483228826},            // 2016-12-31 23:59:60
  };
  for (const auto& c : cases) {
    const ScopedTimeZone zone(c.zone);
    // Every ten minutes or so over four days, the seconds next to the change,
    // in an order unlike time order; each lands in its own local day.
    std::vector<std::int64_t> times;
    // 599 is one second short of ten minutes, so the samples drift by a second per step instead of
    // hitting the same minute marks again. Four days give 577 of them.
    for (std::int64_t t = c.change - 2 * 86'400; t < c.change + 2 * 86'400; t += 599) times.push_back(t);
    for (std::int64_t t = c.change - 2; t <= c.change + 2; ++t) times.push_back(t);
    std::vector<FileEntry> entries;
    for (std::size_t i = 0; i < times.size(); ++i) {
      // 7919 shares no factor with the 582 times, so the names are all different while the numbers
      // jump: 0, 353, 124 and so on. Sorting by name therefore shuffles the times.
      entries.push_back(file_entry(std::to_string((i * 7919) % times.size()), 1, times[i]));
    }
    for (const auto& group :
         grouped_file_entries_for_view(entries, NativeGroupKey::DateModified, false, NativeSortKey::Name)) {
      for (const auto& entry : group.entries) {
        ASSERT_EQ(group.label, native_local_date_label(*entry.modified))
            << c.zone << " " << std::chrono::floor<std::chrono::seconds>(*entry.modified).time_since_epoch().count();
      }
    }
  }
}

TEST(FileGroupsTest, TypeGroupsUseTheTypeLabelOfThePath) {
  std::vector<FileEntry> entries{file_entry("b.png"), folder_entry("docs"), file_entry("a.txt"), file_entry("c.png"),
                                 file_entry("Desk.lnk"), file_entry("d.zip"), file_entry("e.7z"), file_entry("f.ZIP")};
  const auto groups = grouped_file_entries_for_view(entries, NativeGroupKey::Type, false, NativeSortKey::Name);
  // Archives of different formats are told apart; one format in either case is one group.
  EXPECT_EQ(shape_of(groups), (GroupShape{{"File folder", {"docs"}},
                                          {"Text Document", {"a.txt"}},
                                          {"PNG image", {"b.png", "c.png"}},
                                          {"ZIP archive", {"d.zip", "f.ZIP"}},
                                          {"Shortcut", {"Desk.lnk"}},
                                          {"7z archive", {"e.7z"}}}));
}

// Without a group key there is one group with an empty label, even for an empty list, whereas the
// other keys return no groups for it. Sorting still applies: descending order gives c before b,
// behind the folder.
TEST(FileGroupsTest, NoneAndEmptyLists) {
  std::vector<FileEntry> entries{file_entry("b"), folder_entry("a"), file_entry("c")};
  EXPECT_EQ(shape_of(grouped_file_entries_for_view(entries, NativeGroupKey::None, true, NativeSortKey::Name)),
            (GroupShape{{"", {"a", "c", "b"}}}));
  EXPECT_EQ(shape_of(grouped_file_entries_for_view({}, NativeGroupKey::None, false, NativeSortKey::Name)),
            (GroupShape{{"", {}}}));
  for (auto key : {NativeGroupKey::Name, NativeGroupKey::Type, NativeGroupKey::DateModified, NativeGroupKey::Size}) {
    EXPECT_TRUE(grouped_file_entries_for_view({}, key, false, NativeSortKey::Name).empty());
  }
}

}  // namespace
}  // namespace quillmere::native
