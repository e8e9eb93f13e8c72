/*
 * Checks an optional that spends one value of its own range as the mark for absent, so that it
 * needs no separate flag. The first test runs it beside std::optional over every pair from a list
 * of values, the second pins down what happens to the value given up, and the third checks the
 * size of both types and the optional fields of a FileEntry. Sizes give up their largest value,
 * times their earliest.
 */
#include "model/compact_optional.h"

#include <gtest/gtest.h>

#include <chrono>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "model/file_entry.h"

namespace quillmere {
namespace {

using Size = CompactOptional<std::uint64_t>;
using Time = CompactOptional<FileTime>;

FileTime at(FileTime::rep ticks) { return FileTime(FileTime::duration(ticks)); }

TEST(CompactOptional, ReadsAsTheStandardOptionalItStandsFor) {
  constexpr auto most = std::numeric_limits<std::uint64_t>::max();
  // The list stops at most - 1, the largest size that survives unchanged; most itself would read
  // back as most - 1 and differ from the plain optional.
  const std::vector<std::optional<std::uint64_t>> sizes = {std::nullopt, 0, 1, 4096, most - 2, most - 1};
  for (const auto& plain : sizes) {
    const Size compact = plain;
    EXPECT_EQ(compact.has_value(), plain.has_value());
    EXPECT_EQ(static_cast<std::optional<std::uint64_t>>(compact), plain);
    // No listed size is 7, so a 7 here can only come from the absent case.
    EXPECT_EQ(compact.value_or(7), plain.value_or(7));
    EXPECT_TRUE(compact == plain);
    // Ordered as the standard optional orders: absent first.
    for (const auto& other : sizes) {
      EXPECT_EQ(compact <=> Size(other), plain <=> other) << plain.value_or(0) << " " << other.value_or(0);
      EXPECT_EQ(compact == Size(other), plain == other);
    }
  }
  constexpr auto earliest = std::numeric_limits<FileTime::rep>::min();
  const std::vector<std::optional<FileTime>> times = {std::nullopt, at(earliest + 1), at(-1), at(0),
                                                      at(1'700'000'000'000'000'000)};
  for (const auto& plain : times) {
    const Time compact = plain;
    EXPECT_EQ(static_cast<std::optional<FileTime>>(compact), plain);
    for (const auto& other : times) EXPECT_EQ(compact < Time(other), plain < other);
  }
}

TEST(CompactOptional, TheValueTakenForAbsentIsKeptAsItsNeighbour) {
  // The one value given up for the mark is never read back as "absent".
  constexpr auto most = std::numeric_limits<std::uint64_t>::max();
  Size size = most;
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(*size, most - 1);
  constexpr auto earliest = std::numeric_limits<FileTime::rep>::min();
  // This one starts absent and is then assigned, while the size above is constructed from its
  // value, so both ways in must avoid the mark.
  Time time;
  time = at(earliest);
  ASSERT_TRUE(time.has_value());
  EXPECT_EQ(*time, at(earliest + 1));

  size.reset();
  EXPECT_FALSE(size);
  EXPECT_TRUE(size == std::nullopt);
  EXPECT_THROW((void)size.value(), std::bad_optional_access);
  // Assigning an empty optional over a held time must clear it, as reset does.
  time = std::optional<FileTime>();
  EXPECT_FALSE(time.has_value());
}

TEST(CompactOptional, AnEntryHoldsItsFieldsAtTheCostOfTheValuesAlone) {
  static_assert(sizeof(Size) == sizeof(std::uint64_t));
  static_assert(sizeof(Time) == sizeof(FileTime));
  FileEntry entry;
  EXPECT_FALSE(entry.size || entry.modified || entry.created || entry.accessed);
  entry.size = 12;
  entry.modified = at(5);
  const FileEntry copy = entry;
  EXPECT_EQ(copy.size, std::optional<std::uint64_t>(12));
  EXPECT_EQ(copy.modified, std::optional<FileTime>(at(5)));
  EXPECT_FALSE(copy.created.has_value());
}

}  // namespace
}  // namespace quillmere
