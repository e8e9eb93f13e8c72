#pragma once
// When a large folder gives way to a small one. The heap keeps what the
// large folder's lists freed for the next listing (platform/memory_reuse.h),
// which is right while that folder is listed again and again, but after
// leaving it those tens of megabytes would stay with the window for good.
// This decides when to hand them back: once per large folder left, and once
// after each large listing has been taken (the quick listing it replaced,
// the names read and the sort keys are freed by then: at 1,000,000 entries
// hundreds of megabytes that the next listing, seconds later on a thread of
// its own, can take again).

#include <cstddef>

namespace quillmere::native {

struct NativeLargeListMemory {
  // From this many entries a list is large enough for its freed memory to matter.
  static constexpr std::size_t large_list_entries = 20'000;

  // The most entries shown since the memory was last handed back.
  std::size_t largest_shown = 0;
  // Frames to wait before handing back after a large listing was taken: the
  // list made from it is drawn in between, and the scratch of making it freed.
  int frames_until_listing_hand_back = 0;

  // A listing of `entries` items was taken (shown, or dropped as unchanged).
  void listing_taken(std::size_t entries) {
    if (entries >= large_list_entries) frames_until_listing_hand_back = 2;
  }

  // Given the entries the window holds now (its listing and the list it drew
  // last), whether the freed memory should go back to the system now: when
  // the largest list since the last time was large and what is held now is
  // at most a quarter of it. A folder that only shrinks a little keeps it.
  // Also true in the second frame after a large listing was taken.
  bool should_hand_back(std::size_t held_now) {
    if (frames_until_listing_hand_back > 0 && --frames_until_listing_hand_back == 0) {
      if (held_now > largest_shown) largest_shown = held_now;
      return true;
    }
    if (held_now > largest_shown) largest_shown = held_now;
    if (largest_shown < large_list_entries || held_now * 4 > largest_shown) return false;
    largest_shown = held_now;
    return true;
  }
};

}  // namespace quillmere::native
