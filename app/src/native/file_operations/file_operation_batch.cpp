/*
 * Gathers consecutive file operations into one batch and turns it into a single undo entry.
 * Joining creates the batch or settles its label, adding steps merges the undo kind and appends
 * what can be undone, and the last function consumes the batch. A join has to come first, since
 * adding steps takes a batch that exists. The item count is only carried through here, not added
 * up.
 */
#include "native/file_operations/file_operation_batch.h"

#include "paths/path_parts.h"

namespace quillmere::native {

std::string_view native_batch_label_key(FileOperationKind kind) {
  switch (kind) {
    case FileOperationKind::Copy:
    case FileOperationKind::CopyReplacing: return "status.action.pasted";
    case FileOperationKind::Move:
    case FileOperationKind::MoveReplacing: return "status.action.moved";
    case FileOperationKind::Trash: return "status.action.moved_to_trash";
    case FileOperationKind::Delete: break;
  }
  return "status.action.permanently_deleted";
}

std::optional<UndoKind> native_undo_kind_for_operation(FileOperationKind kind) {
  switch (kind) {
    case FileOperationKind::Copy:
    case FileOperationKind::CopyReplacing: return UndoKind::Copy;
    case FileOperationKind::Move:
    case FileOperationKind::MoveReplacing: return UndoKind::Move;
    case FileOperationKind::Trash: return UndoKind::Delete;
    case FileOperationKind::Delete: break;
  }
  return std::nullopt;
}

NativeFileOperationErrorAction native_error_action_for_operation(FileOperationKind kind) {
  switch (kind) {
    case FileOperationKind::Copy:
    case FileOperationKind::CopyReplacing: return NativeFileOperationErrorAction::Copy;
    case FileOperationKind::Move:
    case FileOperationKind::MoveReplacing: return NativeFileOperationErrorAction::Move;
    case FileOperationKind::Trash:
    case FileOperationKind::Delete: break;
  }
  return NativeFileOperationErrorAction::Delete;
}

void native_join_file_operation_batch(std::optional<NativeFileOperationBatch>& batch,
                                      NativeFileOperationCompletion completion) {
  if (!batch) {
    batch = NativeFileOperationBatch{
        .label = std::move(completion), .steps = {}, .item_count = 0, .undo_kind = native_no_undo_kind};
    return;
  }
  NativeFileOperationCompletion& label = batch->label;
  // A status key is final: after a paste, a later drop leaves the label as it is.
  if (!label.is_destination()) return;
  const bool same_drop = completion.is_destination() && paths_equal(completion.destination, label.destination) &&
                         completion.effect == label.effect;
  if (same_drop) return;
  // The old label's effect is read before the assignment replaces it. A Move drop into one folder
  // followed by a Copy drop into another gives "status.action.moved", which later joins keep.
  label = NativeFileOperationCompletion::key(label.effect == DropEffect::Move ? "status.action.moved"
                                                                              : "status.action.copied");
}

void native_add_operation_steps_to_batch(NativeFileOperationBatch& batch, FileOperationKind kind,
                                         std::vector<UndoStep> steps) {
  const std::optional<UndoKind> undo_kind = native_undo_kind_for_operation(kind);
  // Permanent deletes leave before the kind is touched, so a batch of them alone yields no undo
  // entry.
  if (!undo_kind) return;
  const auto value = static_cast<std::uint8_t>(*undo_kind);
  if (batch.undo_kind == native_no_undo_kind) {
    batch.undo_kind = value;
  } else if (batch.undo_kind != value) {
    // No operation maps to Mixed, so it sticks: Copy then Move gives Mixed, and another Copy
    // differs from Mixed and sets it again.
    batch.undo_kind = static_cast<std::uint8_t>(UndoKind::Mixed);
  }
  for (UndoStep& step : steps) batch.steps.push_back(std::move(step));
}

std::optional<UndoEntry> native_file_operation_batch_undo_entry(NativeFileOperationBatch batch) {
  if (batch.undo_kind == native_no_undo_kind) return std::nullopt;
  return UndoEntry{std::move(batch.steps), batch.item_count, static_cast<UndoKind>(batch.undo_kind)};
}

}  // namespace quillmere::native
