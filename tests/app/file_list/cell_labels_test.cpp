/*
 * Compares the texts for byte capacities and for modification times with fixed strings. The time
 * cases set a zone for one block each, since one instant reads differently from zone to zone.
 */
#include "native/file_list/cell_labels.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "app/file_list/file_list_test_entries.h"

namespace quillmere::native {
namespace {

using testing::ScopedTimeZone;

TEST(CellLabelsTest, CapacityTexts) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  // Units step by 1024 and a zero decimal is dropped: 1536 / 1024 gives 1.5, 1024 gives 1. PB is
  // the last unit, so 2^60 bytes read as 1024 PB.
  const Case cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1 KB"},
      {1536, "1.5 KB"},
      {1075, "1 KB"},     // 1.0498 rounds to 1.0
      {1076, "1.1 KB"},   // 1.0508 rounds to 1.1
      {1048575, "1024 KB"},  // the unit is chosen before rounding
      {1048576, "1 MB"},
      {5368709120, "5 GB"},
      {1099511627776, "1 TB"},
      {std::uint64_t{1} << 50, "1 PB"},
      {std::uint64_t{1} << 60, "1024 PB"},
      {~std::uint64_t{0}, "16384 PB"},
  };
  for (const auto& c : cases) EXPECT_EQ(native_format_capacity_bytes(c.bytes), c.text) << c.bytes;
}

TEST(CellLabelsTest, ModifiedDateCellInLocalTime) {
  EXPECT_EQ(native_modified_date_cell_label(std::nullopt), "");
  const FileTime time{std::chrono::seconds(1772377199) + std::chrono::milliseconds(999)};  // 2026-03-01 14:59:59.999Z
  {
    const ScopedTimeZone zone("UTC");
    EXPECT_EQ(native_modified_date_cell_label(time), "2026-03-01 14:59");
  }
  {
    const ScopedTimeZone zone("Asia/Seoul");
    // Seoul is nine hours ahead of UTC, so 14:59 reads 23:59; one millisecond more completes the
    // minute and turns the day.
    EXPECT_EQ(native_modified_date_cell_label(time), "2026-03-01 23:59");
    EXPECT_EQ(native_local_date_label(time + std::chrono::milliseconds(1)), "2026-03-02");
  }
  {
    const ScopedTimeZone zone("UTC");
    // Before the epoch: floor to the second, not toward zero.
    EXPECT_EQ(native_modified_date_cell_label(FileTime(std::chrono::milliseconds(-1))), "1969-12-31 23:59");
  }
}

}  // namespace
}  // namespace quillmere::native
