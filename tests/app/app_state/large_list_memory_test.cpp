#include "native/app_state/large_list_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace quillmere::native {
namespace {

// A walk through folders of these sizes, frame by frame, and the frames in
// which the freed memory goes back.
struct Walk {
  const char* what;
  std::vector<std::size_t> held;
  std::vector<bool> hands_back;
};

TEST(NativeLargeListMemory, HandsBackOnceAfterLeavingALargeFolder) {
  const Walk walks[] = {
      {"small folders never", {16, 16, 5000, 12, 0}, {false, false, false, false, false}},
      {"into a large folder and out", {16, 100'000, 100'000, 16, 16}, {false, false, false, true, false}},
      {"a large folder that shrinks a little keeps it", {100'000, 90'000, 30'000, 25'000},
       {false, false, false, true}},
      {"an empty folder after the large one", {20'000, 0, 0}, {false, true, false}},
      {"each large folder left once", {100'000, 10, 40'000, 40'000, 5, 5}, {false, true, false, false, true, false}},
      {"just under the size that matters", {19'999, 1}, {false, false}},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.what);
    NativeLargeListMemory memory;
    std::vector<bool> handed;
    for (std::size_t held : walk.held) handed.push_back(memory.should_hand_back(held));
    EXPECT_EQ(handed, walk.hands_back);
  }
}

// After a large listing is taken, the frame after next hands back what
// making it took (the list made from it is drawn in between); small
// listings never do, and leaving the large folder later still does.
TEST(NativeLargeListMemory, HandsBackTwoFramesAfterALargeListingIsTaken) {
  NativeLargeListMemory memory;
  memory.listing_taken(100'000);
  EXPECT_FALSE(memory.should_hand_back(100'000));
  EXPECT_TRUE(memory.should_hand_back(100'000));
  EXPECT_FALSE(memory.should_hand_back(100'000));
  // A rescan of the same folder, taken or dropped.
  memory.listing_taken(100'000);
  EXPECT_FALSE(memory.should_hand_back(100'000));
  EXPECT_TRUE(memory.should_hand_back(100'000));
  memory.listing_taken(19'999);
  EXPECT_FALSE(memory.should_hand_back(100'000));
  EXPECT_FALSE(memory.should_hand_back(100'000));
  EXPECT_TRUE(memory.should_hand_back(16));
  EXPECT_FALSE(memory.should_hand_back(16));
}

}  // namespace
}  // namespace quillmere::native
