/*
 * Checks two number formats: digits grouped in threes by commas, and the size cell, which counts
 * in units of 1024 bytes, rounds up and groups the result.
 */
#include "native/formatting_files/size_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillmere::native {
namespace {

TEST(SizeText, GroupedDigits) {
  const struct {
    std::uint64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {1234567, "1,234,567"},
               {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"}};
  for (const auto& c : cases) EXPECT_EQ(format_grouped_u64(c.value), c.text) << c.value;
}

TEST(SizeText, TheSizeCellCountsKilobytesUp) {
  const struct {
    std::optional<std::uint64_t> size;
    const char* text;
  } cases[] = {
      {std::nullopt, ""},
      {0, "0 KB"},
      {1, "1 KB"},
      {1024, "1 KB"},
      {1025, "2 KB"},
      {1048576, "1,024 KB"},
      // The largest size does not wrap around to 0 KB.
      {std::numeric_limits<std::uint64_t>::max(), "18,014,398,509,481,984 KB"},
  };
  // Rounding up turns 1025 bytes into 2 KB. Adding 1023 before dividing would overflow for the
  // largest size, where 2^64 - 1 bytes must give 2^54 KB.
  for (const auto& c : cases) EXPECT_EQ(format_file_list_size_cell(c.size), c.text);
}

}  // namespace
}  // namespace quillmere::native
