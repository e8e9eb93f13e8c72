#include "platform/file_birth_time.h"

#include <gtest/gtest.h>

namespace quillmere::platform {
namespace {

// A zero birth time is what ext4 reports for an inode that keeps none (the
// root folder mkfs made): it must read as none, not as 1970-01-01.
TEST(FileBirthTime, AZeroOrMissingBirthTimeIsNone) {
  const struct {
    unsigned mask;
    long long seconds;
    unsigned nanoseconds;
    bool kept;
  } cases[] = {
      {0, 1700000000, 0, false},                     // not asked or not kept
      {STATX_BTIME, 0, 0, false},                    // kept as zero: none
      {STATX_BTIME, 0, 1, true},                     // a nanosecond after the epoch
      {STATX_BTIME, 1700000000, 0, true},            // an ordinary time
      {STATX_BTIME | STATX_MTIME, -86400, 0, true},  // before the epoch (a restored file)
  };
  for (const auto& c : cases) {
    struct statx info {};
    info.stx_mask = c.mask;
    info.stx_btime.tv_sec = c.seconds;
    info.stx_btime.tv_nsec = c.nanoseconds;
    EXPECT_EQ(statx_birth_time_kept(info), c.kept) << c.mask << " " << c.seconds << " " << c.nanoseconds;
  }
}

}  // namespace
}  // namespace quillmere::platform
