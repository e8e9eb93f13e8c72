/*
 * Runs undo and redo on real files in a temporary folder. An operation and its outcome become
 * steps; undo_entry takes the steps back and returns the failures beside a new entry of the steps
 * that worked, which redo_entry takes in turn. The tests hand the entry of one run to the next, so
 * what they expect of its steps is also what the next run will touch. move_item is tested directly
 * at the end.
 */
#include "undo/undo_run.h"

#include <gtest/gtest.h>

#include "core/support/file_fixtures.h"
#include "operations/extended_attributes.h"
#include "trash/trash_records.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

const CancelFlag never_cancelled{false};

TEST(UndoSteps, FollowTheOperationKind) {
  const FileOperationOutcome plain{"/d/x", std::nullopt};
  const FileOperationOutcome replacing{"/d/x", fs::path("/t/x")};
  using Steps = std::vector<UndoStep>;
  EXPECT_EQ(undo_steps_for_operation({"/s/x", "/d/x", FileOperationKind::Move}, plain),
            (Steps{UndoMoveStep{"/s/x", "/d/x"}}));
  // The replaced item's way to the trash comes first, as it happened. The order matters: the old
  // item can return to /d/x only once the new one has left it.
  EXPECT_EQ(undo_steps_for_operation({"/s/x", "/d/x", FileOperationKind::MoveReplacing}, replacing),
            (Steps{UndoMoveStep{"/d/x", "/t/x"}, UndoMoveStep{"/s/x", "/d/x"}}));
  // The source of a copy stays where it was, so the second step records only that /d/x was
  // created.
  EXPECT_EQ(undo_steps_for_operation({"/s/x", "/d/x", FileOperationKind::CopyReplacing}, replacing),
            (Steps{UndoMoveStep{"/d/x", "/t/x"}, UndoCreatedStep{"/d/x"}}));
  // The step takes the path from the outcome, not the planned one: the item ended up in the
  // volume's trash, and undo must look for it there.
  EXPECT_EQ(undo_steps_for_operation({"/s/x", "/h/.local/share/Trash/files/x", FileOperationKind::Trash},
                                     {"/v/.Trash-0/files/x", std::nullopt}),
            (Steps{UndoMoveStep{"/s/x", "/v/.Trash-0/files/x"}}));
  // A permanent delete gives no steps, even with an outcome that names a trashed path.
  EXPECT_TRUE(undo_steps_for_operation({"/s/x", "/s/x", FileOperationKind::Delete}, replacing).empty());
}

TEST(UndoRun, MoveWithAVanishedItemUndoesTheOthersAndReportsIt) {
  TempFolder temp;
  UndoEntry moved{{}, 3, UndoKind::Move};
  for (const char* name : {"one", "two", "three"}) {
    write_file(temp / "to" / name, name);
    moved.steps.push_back(UndoMoveStep{temp / "from" / name, temp / "to" / name});
  }
  fs::create_directories(temp / "from");
  // The second of three items is gone before the undo, so a run that stopped at the first failure
  // would leave "three" behind.
  fs::remove(temp / "to" / "two");

  UndoRun run = undo_entry(moved, temp / "Trash", never_cancelled);
  EXPECT_EQ(read_file(temp / "from" / "one"), "one");
  EXPECT_EQ(read_file(temp / "from" / "three"), "three");
  ASSERT_EQ(run.failures.size(), 1u);
  // An undo goes from "to" back to "from", so the failure names the place where the item was
  // looked for.
  EXPECT_EQ(run.failures[0].first, temp / "to" / "two");
  EXPECT_EQ(run.failures[0].second.kind(), ErrorKind::NotFound);
  // Only the steps that worked are kept, in their old order, so a redo does not try "two" again.
  EXPECT_EQ(run.entry.steps, (std::vector<UndoStep>{UndoMoveStep{temp / "from" / "one", temp / "to" / "one"},
                                                    UndoMoveStep{temp / "from" / "three", temp / "to" / "three"}}));
  // The count stays that of the whole operation: 3, though two steps are left.
  EXPECT_EQ(run.entry.item_count, 3u);
  EXPECT_EQ(run.entry.kind, UndoKind::Move);

  // Redo: one of the two places has been taken meanwhile; nothing is overwritten.
  write_file(temp / "to" / "three", "newcomer");
  UndoRun redo = redo_entry(run.entry, never_cancelled);
  EXPECT_EQ(read_file(temp / "to" / "one"), "one");
  EXPECT_EQ(read_file(temp / "to" / "three"), "newcomer");
  EXPECT_EQ(read_file(temp / "from" / "three"), "three");
  ASSERT_EQ(redo.failures.size(), 1u);
  // A redo moves from "from" to "to", so here the item that stayed behind is named by its "from"
  // path.
  EXPECT_EQ(redo.failures[0].first, temp / "from" / "three");
  EXPECT_EQ(redo.failures[0].second.message(), "destination already exists");
  EXPECT_EQ(redo.entry.steps, (std::vector<UndoStep>{UndoMoveStep{temp / "from" / "one", temp / "to" / "one"}}));
}

TEST(UndoRun, CopyGoesToTheTrashAndComesBackFromIt) {
  TempFolder temp;
  write_file(temp / "docs" / "copy.txt", "copied");
  // The name is already used in the trash, so the undone copy has to become "copy 2.txt".
  write_file(temp / "Trash" / "files" / "copy.txt", "an older trashed item");
  const UndoEntry copied{{UndoCreatedStep{temp / "docs" / "copy.txt"}}, 1, UndoKind::Copy};
  const TrashDirectory trash{temp / "Trash", std::nullopt};

  UndoRun undone = undo_entry(copied, trash.root, never_cancelled);
  ASSERT_TRUE(undone.failures.empty()) << undone.failures[0].second.message();
  const fs::path in_trash = trash.files() / "copy 2.txt";
  EXPECT_EQ(read_file(in_trash), "copied");
  EXPECT_FALSE(fs::exists(temp / "docs" / "copy.txt"));
  // The created step comes back as a move whose first path is in the trash and whose second is the
  // copy's old place. Redo follows it forwards and so takes the copy out of the trash.
  EXPECT_EQ(undone.entry.steps, (std::vector<UndoStep>{UndoMoveStep{in_trash, temp / "docs" / "copy.txt"}}));
  auto record = read_trash_record(trash, "copy 2.txt");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->path, (temp / "docs" / "copy.txt").native());

  UndoRun redone = redo_entry(undone.entry, never_cancelled);
  ASSERT_TRUE(redone.failures.empty());
  EXPECT_EQ(read_file(temp / "docs" / "copy.txt"), "copied");
  // The record must go with the item; left behind, it would describe something no longer in the
  // trash.
  EXPECT_FALSE(read_trash_record(trash, "copy 2.txt"));

  // Undoing the redone entry is a plain move, refused when that trash name
  // has been taken meanwhile, by an item or by another program's record.
  write_file(in_trash, "someone else");
  // The redone entry still holds the move step with "copy 2.txt", so this undo aims at exactly
  // that name and does not pick a free one as the first undo did.
  UndoRun again = undo_entry(redone.entry, trash.root, never_cancelled);
  ASSERT_EQ(again.failures.size(), 1u);
  EXPECT_EQ(again.failures[0].second.message(), "destination already exists");
  EXPECT_TRUE(again.entry.steps.empty());
  EXPECT_EQ(read_file(in_trash), "someone else");
  EXPECT_EQ(read_file(temp / "docs" / "copy.txt"), "copied");
  fs::remove(in_trash);
  const std::string theirs = "[Trash Info]\nPath=/elsewhere/copy.txt\n";
  // Now only a record is there, without an item. It still holds the name, since moving the copy in
  // would need to write over it.
  write_file(trash_record_path(trash, "copy 2.txt"), theirs);
  UndoRun held = undo_entry(redone.entry, trash.root, never_cancelled);
  ASSERT_EQ(held.failures.size(), 1u);
  EXPECT_EQ(held.failures[0].second.message(), "destination already exists");
  EXPECT_EQ(read_file(trash_record_path(trash, "copy 2.txt")), theirs);
  EXPECT_EQ(read_file(temp / "docs" / "copy.txt"), "copied");
}

TEST(UndoRun, CreatedItemThatIsGoneFailsWithItsPath) {
  TempFolder temp;
  UndoRun run = undo_entry({{UndoCreatedStep{temp / "gone"}}, 1, UndoKind::NewFolder}, temp / "Trash", never_cancelled);
  ASSERT_EQ(run.failures.size(), 1u);
  EXPECT_EQ(run.failures[0].first, temp / "gone");
  EXPECT_EQ(run.failures[0].second.kind(), ErrorKind::NotFound);
}

TEST(MoveItem, RefusesOverlapExistingDestinationAndCancel) {
  TempFolder temp;
  write_file(temp / "folder" / "inner" / "f", "");
  write_file(temp / "taken", "");
  // Moving a folder into itself is refused, and so is moving one onto a folder that contains it.
  // In the second case the destination also exists, so the message shows that overlap is checked
  // first.
  EXPECT_EQ(move_item(temp / "folder", temp / "folder" / "inner" / "x", never_cancelled).error().message(),
            "source and destination overlap");
  EXPECT_EQ(move_item(temp / "folder" / "inner", temp / "folder", never_cancelled).error().message(),
            "source and destination overlap");
  EXPECT_EQ(move_item(temp / "folder", temp / "taken", never_cancelled).error().message(),
            "destination already exists");
  const CancelFlag cancelled{true};
  EXPECT_EQ(move_item(temp / "folder", temp / "moved", cancelled).error().kind(), ErrorKind::Interrupted);
  // This succeeds only if the cancelled call before it left the folder in place and made nothing
  // at "moved".
  ASSERT_TRUE(move_item(temp / "folder", temp / "moved", never_cancelled));
  EXPECT_TRUE(fs::exists(temp / "moved" / "inner" / "f"));
}

}  // namespace
}  // namespace quillmere
