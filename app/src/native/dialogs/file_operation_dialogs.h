#pragma once
// The states of the dialogs that stand between the user and a file
// operation: each is present exactly while its dialog is open. The window
// draws them and hands their answers to the operations that own them
// (confirm_pending_delete, resolve_current_paste_conflict, ...).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "clipboard/payload.h"
#include "native/dialogs/file_operation_error_dialog.h"
#include "operations/file_operation.h"
#include "operations/paste_plan.h"

namespace quillmere::native {

// A delete waiting for Yes or No.
struct NativeDeleteConfirmationState {
  std::vector<std::filesystem::path> paths;
  bool permanent = false;  // else the items go to the Trash
};

// A paste or drop waiting for the user's conflict choices.
struct NativePasteConflictState {
  std::filesystem::path destination;
  // First those planned without conflict, then one per resolved conflict.
  std::vector<FileOperation> operations;
  // Still unresolved, in planning order; the first is the current one.
  std::vector<PasteConflict> conflicts;
  std::string_view action_key;  // "status.action.pasted" or "status.action.dropped"
  DropEffect effect = DropEffect::Copy;
};

// What resolving one conflict left: more to ask, or everything queued.
enum class NativePasteConflictResolution : std::uint8_t { Pending = 0, Resolved = 1 };

struct NativeFileOperationDialogs {
  std::optional<NativeDeleteConfirmationState> delete_confirmation;
  std::optional<NativePasteConflictState> paste_conflict;
  // The conflict dialog's "Apply to all remaining conflicts"; off for every
  // new conflict state, else as the dialog last reported it.
  bool paste_conflict_apply_to_all = false;
  std::optional<NativeFileOperationErrorDialog> file_operation_error_dialog;
  // Outlives the progress dialog, for the next operation.
  bool operation_progress_details_visible = false;
};

}  // namespace quillmere::native
