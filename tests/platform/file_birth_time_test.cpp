#include "platform/file_birth_time.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

TEST(FileBirthTime, OnlyAFilledInTimeAfterTheEpochCounts) {
  struct Case {
    std::uint32_t mask;
    std::int64_t seconds;
    std::uint32_t nanoseconds;
    bool present;
  };
  const Case cases[] = {
      {STATX_BTIME, 1'700'000'000, 5, true},
      {STATX_BTIME, 0, 1, true},
      {STATX_BTIME, -1, 0, true},
      {STATX_BTIME, 0, 0, false},
      {STATX_BASIC_STATS, 1'700'000'000, 0, false},
  };
  for (const Case& c : cases) {
    const auto time = birth_time_from_statx(c.mask, c.seconds, c.nanoseconds);
    EXPECT_EQ(time.has_value(), c.present) << c.mask << " " << c.seconds << " " << c.nanoseconds;
    if (time) {
      EXPECT_EQ(time->tv_sec, c.seconds);
      EXPECT_EQ(time->tv_nsec, static_cast<long>(c.nanoseconds));
    }
  }
}

TEST(FileBirthTime, AMissingFileHasNone) {
  quillmere::testing::TempFolder folder;
  EXPECT_FALSE(file_birth_time((folder.path() / "gone").c_str()).has_value());
}

}  // namespace
}  // namespace quillmere::platform
