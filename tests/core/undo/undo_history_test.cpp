/*
 * Checks how UndoHistory moves entries between its undo and redo stacks, and what an UndoEntry
 * gives as its name and text key. The newest entry sits at the back of a stack, the oldest at the
 * front. The helper builds entries that differ only in their paths, so comparing a whole entry
 * tells which one was kept or dropped.
 */
#include "undo/undo_history.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

UndoEntry entry_moving(const std::string& name, std::uint64_t count = 1, UndoKind kind = UndoKind::Move) {
  return UndoEntry{{UndoMoveStep{"/a/" + name, "/b/" + name}}, count, kind};
}

TEST(UndoHistory, RecordingKeepsOrClearsRedo) {
  UndoHistory history;
  history.record(entry_moving("one"));
  // The finished undo fills the redo stack, so the records below have something to keep or clear.
  history.finish_undo(entry_moving("undone"));
  ASSERT_EQ(history.redo_stack.size(), 1u);

  history.record(UndoEntry{{}, 3, UndoKind::Copy});  // no steps: dropped, redo intact
  EXPECT_EQ(history.undo_stack.size(), 1u);
  EXPECT_EQ(history.redo_stack.size(), 1u);

  history.record(entry_moving("two"));
  EXPECT_EQ(history.undo_stack.size(), 2u);
  EXPECT_TRUE(history.redo_stack.empty());
}

TEST(UndoHistory, KeepsTheNewestFiftyEntries) {
  UndoHistory history;
  // Fifty-one records against a limit of fifty push out the oldest, "1", which leaves "2" at the
  // front.
  for (int k = 1; k <= 51; ++k) history.record(entry_moving(std::to_string(k)));
  ASSERT_EQ(history.undo_stack.size(), 50u);
  EXPECT_EQ(history.undo_stack.front(), entry_moving("2"));
  EXPECT_EQ(history.undo_stack.back(), entry_moving("51"));
  // A finished redo goes through the same limit and leaves the redo stack.
  history.redo_stack.push_back(entry_moving("pending redo"));
  // Unlike record(), this keeps what is still waiting to be redone, while "2" falls off the front.
  history.finish_redo(entry_moving("52"));
  EXPECT_EQ(history.undo_stack.size(), 50u);
  EXPECT_EQ(history.undo_stack.front(), entry_moving("3"));
  EXPECT_EQ(history.redo_stack.size(), 1u);
}

TEST(UndoHistory, FinishingAnEntryWhoseStepsAllFailedDropsIt) {
  UndoHistory history;
  history.finish_undo(UndoEntry{{}, 1, UndoKind::Move});
  history.finish_redo(UndoEntry{{}, 1, UndoKind::Move});
  EXPECT_TRUE(history.undo_stack.empty());
  EXPECT_TRUE(history.redo_stack.empty());
}

TEST(UndoEntry, SingleItemNameAndKindKeys) {
  EXPECT_EQ(UndoEntry({{UndoMoveStep{"/d/old", "/d/new"}}, 1, UndoKind::Rename}).single_item_name(), "new");
  // A deleted item is named by where it was: the trash may have renamed it, here to "a 2.txt". The
  // rename above is named by its new path instead.
  EXPECT_EQ(UndoEntry({{UndoMoveStep{"/d/a.txt", "/h/.Trash/a 2.txt"}}, 1, UndoKind::Delete}).single_item_name(),
            "a.txt");
  EXPECT_EQ(UndoEntry({{UndoCreatedStep{"/d/New folder"}}, 1, UndoKind::NewFolder}).single_item_name(), "New folder");
  EXPECT_EQ(UndoEntry({{UndoMoveStep{"/a", "/b"}, UndoMoveStep{"/c", "/d"}}, 2, UndoKind::Move}).single_item_name(),
            std::nullopt);
  EXPECT_EQ(UndoEntry({{}, 1, UndoKind::Move}).single_item_name(), std::nullopt);
  // The byte 0xff cannot occur in UTF-8, so the name shows U+FFFD (ef bf bd) in its place.
  EXPECT_EQ(UndoEntry({{UndoCreatedStep{std::string("/d/\xff.txt")}}, 1, UndoKind::NewFile}).single_item_name(),
            "\xef\xbf\xbd.txt");
  EXPECT_EQ(undo_kind_text_key(UndoKind::Rename), "undo.kind.rename");
  EXPECT_EQ(undo_kind_text_key(UndoKind::NewFolder), "undo.kind.new_folder");
  EXPECT_EQ(undo_kind_text_key(UndoKind::Mixed), "undo.kind.mixed");
}

}  // namespace
}  // namespace quillmere
