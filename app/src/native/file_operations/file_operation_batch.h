#pragma once
// Consecutive operations that belong together (one paste, one drop, one
// delete, one restore, with those queued while earlier ones still run) form
// one batch: one undo entry and one completion message when no queue entry
// is left open.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "clipboard/payload.h"
#include "native/dialogs/file_operation_error_dialog.h"
#include "operations/file_operation.h"
#include "undo/undo_entry.h"

namespace quillmere::native {

// How a finished batch is announced: a fixed status key of the action
// ("status.action.pasted", ...), or the folder a drop went into with its effect.
struct NativeFileOperationCompletion {
  std::string_view status_key;  // empty for a destination
  std::filesystem::path destination;
  DropEffect effect = DropEffect::Copy;

  static NativeFileOperationCompletion key(std::string_view status_key) { return {status_key, {}, DropEffect::Copy}; }
  static NativeFileOperationCompletion drop(std::filesystem::path destination, DropEffect effect) {
    return {{}, std::move(destination), effect};
  }
  bool is_destination() const { return status_key.empty(); }
};

// The batch's undo kind before any operation with steps completed.
inline constexpr std::uint8_t native_no_undo_kind = 255;

struct NativeFileOperationBatch {
  NativeFileOperationCompletion label;
  std::vector<UndoStep> steps;  // of the operations that succeeded, in completion order
  std::uint64_t item_count = 0;
  std::uint8_t undo_kind = native_no_undo_kind;  // Move, Copy, Delete or Mixed
};

// The label a batch takes when an operation starts with no batch: pasted,
// moved, moved to Trash or permanently deleted.
std::string_view native_batch_label_key(FileOperationKind kind);

// Copy for the copies, Move for the moves, Delete for a move to the Trash;
// a permanent delete gives none and adds no steps.
std::optional<UndoKind> native_undo_kind_for_operation(FileOperationKind kind);

// The action an error dialog names for a failed operation of the kind.
NativeFileOperationErrorAction native_error_action_for_operation(FileOperationKind kind);

// No batch: a new one with the completion as its label. Otherwise the label
// stays, unless it is a destination and the new completion is a status key,
// another destination or the same one with the other effect: then it becomes
// the generic "copied" or "moved" of the old effect.
void native_join_file_operation_batch(std::optional<NativeFileOperationBatch>& batch,
                                      NativeFileOperationCompletion completion);

// The batch's kind takes the operation's (Mixed when they differ) and its
// steps are appended.
void native_add_operation_steps_to_batch(NativeFileOperationBatch& batch, FileOperationKind kind,
                                         std::vector<UndoStep> steps);

// The undo entry a finished batch records; none while no kind was set.
std::optional<UndoEntry> native_file_operation_batch_undo_entry(NativeFileOperationBatch batch);

}  // namespace quillmere::native
