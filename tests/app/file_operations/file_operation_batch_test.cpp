/*
 * Checks how several finished file operations merge into one batch, and what that batch then
 * offers as a label and as an undo entry. Completions are joined into an optional batch that the
 * first join fills, while undo steps are added to an existing batch together with the kind of
 * operation that produced them. The label and the undo side are tested on separate batches, so
 * neither test depends on calls made in the other.
 */
#include "native/file_operations/file_operation_batch.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using Completion = NativeFileOperationCompletion;

TEST(FileOperationBatch, ADropLabelGivesWayToTheGenericActionOnceAnotherJoins) {
  const struct {
    const char* name;
    Completion first;
    Completion second;
    std::string_view key;  // empty: the first drop's destination stays
  } cases[] = {
      {"two pastes", Completion::key("status.action.pasted"), Completion::key("status.action.moved_to_trash"),
       "status.action.pasted"},
      {"a paste, then a drop", Completion::key("status.action.pasted"), Completion::drop("/a", DropEffect::Move),
       "status.action.pasted"},
      {"the same drop again", Completion::drop("/a", DropEffect::Copy), Completion::drop("/a/", DropEffect::Copy), ""},
      {"a copy drop, then another folder", Completion::drop("/a", DropEffect::Copy),
       Completion::drop("/b", DropEffect::Copy), "status.action.copied"},
      {"a move drop, then a paste", Completion::drop("/a", DropEffect::Move), Completion::key("status.action.pasted"),
       "status.action.moved"},
      {"the same folder, the other effect", Completion::drop("/a", DropEffect::Move),
       Completion::drop("/a", DropEffect::Copy), "status.action.moved"},
  };
  // Each case starts from an empty optional, so the first join has to create the batch and the
  // second has to merge into it. The order counts: a move drop on /a followed by a copy drop on /a
  // ends as "moved", after the first.
  for (const auto& c : cases) {
    std::optional<NativeFileOperationBatch> batch;
    native_join_file_operation_batch(batch, c.first);
    native_join_file_operation_batch(batch, c.second);
    ASSERT_TRUE(batch);
    if (c.key.empty()) {
      EXPECT_TRUE(batch->label.is_destination()) << c.name;
      // "/a/" joined to "/a" counts as the same folder, and the first spelling is the one kept.
      EXPECT_EQ(batch->label.destination, "/a") << c.name;
    } else {
      EXPECT_EQ(batch->label.status_key, c.key) << c.name;
    }
  }
}

TEST(FileOperationBatch, KindsMixAndPermanentDeletesAddNothing) {
  NativeFileOperationBatch batch;
  native_add_operation_steps_to_batch(batch, FileOperationKind::Delete, {});
  EXPECT_EQ(native_file_operation_batch_undo_entry(batch), std::nullopt);  // deletes only: never recorded

  // The delete above must leave no kind behind, or this trash step would make the batch Mixed
  // instead of Delete.
  native_add_operation_steps_to_batch(batch, FileOperationKind::Trash, {UndoMoveStep{"/a", "/t/a"}});
  native_add_operation_steps_to_batch(batch, FileOperationKind::Delete, {});
  EXPECT_EQ(batch.undo_kind, static_cast<std::uint8_t>(UndoKind::Delete));

  NativeFileOperationBatch mixed;
  native_add_operation_steps_to_batch(mixed, FileOperationKind::CopyReplacing, {UndoCreatedStep{"/d/a"}});
  // Replacing and plain copies undo the same way, so two different operation kinds still give one
  // undo kind; the move below is what turns it into Mixed.
  native_add_operation_steps_to_batch(mixed, FileOperationKind::Copy, {UndoCreatedStep{"/d/b"}});
  EXPECT_EQ(mixed.undo_kind, static_cast<std::uint8_t>(UndoKind::Copy));
  native_add_operation_steps_to_batch(mixed, FileOperationKind::Move, {UndoMoveStep{"/c", "/d/c"}});
  mixed.item_count = 3;
  auto entry = native_file_operation_batch_undo_entry(mixed);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->kind, UndoKind::Mixed);
  EXPECT_EQ(entry->steps.size(), 3u);
  EXPECT_EQ(entry->item_count, 3u);
}

}  // namespace
}  // namespace quillmere::native
