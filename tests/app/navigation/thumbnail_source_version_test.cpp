/*
 * Checks how a file time is split into whole seconds since 1970 and the nanoseconds left over, and
 * the names of the Icon and Preview modes.
 */
#include "native/navigation/thumbnail_source_version.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using namespace std::chrono;

// Seconds round down, not towards zero, so the remainder is never negative. For -500 ms the second
// is -1 and 500,000,000 ns remain; truncating would give second 0 and a remainder below zero.
TEST(ThumbnailSourceVersion, IsTheFlooredSecondAndAPositiveRemainder) {
  struct Case {
    std::chrono::nanoseconds since_1970;
    long long seconds;
    std::uint32_t nanos;
  };
  const Case cases[] = {
      {0ns, 0, 0},
      {-500ms, -1, 500'000'000},
      {-2s, -2, 0},
      {-2s - 1ns, -3, 999'999'999},
      {1'700'000'000s + 123ns, 1'700'000'000, 123},
      {999'999'999ns, 0, 999'999'999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.since_1970.count());
    const auto version =
        NativeThumbnailSourceVersion::from_system_time(FileTime(duration_cast<FileTime::duration>(c.since_1970)));
    EXPECT_EQ(static_cast<long long>(version.seconds), c.seconds);
    EXPECT_EQ(version.nanoseconds, c.nanos);
  }
}

TEST(ThumbnailSourceVersion, ModeNames) {
  EXPECT_EQ(native_thumbnail_mode_name(NativeThumbnailMode::Icon), "Icon");
  EXPECT_EQ(native_thumbnail_mode_name(NativeThumbnailMode::Preview), "Preview");
}

}  // namespace
}  // namespace quillmere::native
