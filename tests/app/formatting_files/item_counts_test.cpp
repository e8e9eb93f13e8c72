/*
 * Pins the exact text of the sentences built from a count: selected, remaining, operation
 * progress, queued cancels and drags. The strings are compared whole, so spacing and the closing
 * full stop count as much as the choice of noun.
 */
#include "native/formatting_files/item_counts.h"

#include <gtest/gtest.h>

#include "native/shortcuts_drag/queued_cancel_count.h"

namespace quillmere::native {
namespace {

TEST(ItemCounts, OneTakesTheSingularNounEveryOtherCountThePlural) {
  const struct {
    std::uint64_t count;
    const char* selected;
    const char* remaining;
  } cases[] = {
      {0, "0 items selected.", "0 items remaining."},
      {1, "1 item selected.", "1 item remaining."},
      {2, "2 items selected.", "2 items remaining."},
      // Counts are never grouped.
      {12345, "12345 items selected.", "12345 items remaining."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_item_count(c.count, "status.action.selected"), c.selected);
    EXPECT_EQ(format_remaining_count(c.count), c.remaining);
  }
}

TEST(ItemCounts, OperationProgressAddsThePendingTextOnlyWhileOperationsWait) {
  // With 0 operations waiting, the second sentence and the space before it are both left out,
  // rather than reading "0 queued items pending."
  EXPECT_EQ(format_operation_progress(2, "status.action.copied", 0), "2 items copied.");
  EXPECT_EQ(format_operation_progress(2, "status.action.copied", 3), "2 items copied. 3 queued items pending.");
  // Each noun follows its own count: 0 takes "items" while the 1 that waits takes "item" in the
  // same text.
  EXPECT_EQ(format_operation_progress(0, "status.action.pasted", 1), "0 items pasted. 1 queued item pending.");
  EXPECT_EQ(format_queued_cancel_count(1), "1 queued item cancelled.");
  EXPECT_EQ(format_queued_cancel_count(4), "4 queued items cancelled.");
}

TEST(ItemCounts, DragTextNamesTheEffect) {
  EXPECT_EQ(native_active_drag_status_text(DropEffect::Copy, 1), "Dragging 1 item to copy.");
  EXPECT_EQ(native_active_drag_status_text(DropEffect::Move, 4), "Dragging 4 items to move.");
}

}  // namespace
}  // namespace quillmere::native
