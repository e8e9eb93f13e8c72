#pragma once
// Taking an entry back (undo) or doing it again (redo), item by item: every
// step is tried, and the steps that succeeded form the entry for the
// opposite stack.

#include <filesystem>
#include <utility>
#include <vector>

#include "io_error.h"
#include "operations/execution/progress.h"
#include "operations/file_operation.h"
#include "undo/undo_entry.h"

namespace quillmere {

struct UndoRun {
  UndoEntry entry;  // for the opposite stack
  std::vector<std::pair<std::filesystem::path, IoError>> failures;
};

// The steps an executed operation leaves; a Delete leaves none.
std::vector<UndoStep> undo_steps_for_operation(const FileOperation& operation, const FileOperationOutcome& outcome);

// Last step first; a created item goes into `trash_folder`.
UndoRun undo_entry(UndoEntry entry, const std::filesystem::path& trash_folder, const CancelFlag& cancel);
// First step first; a created item is brought back by its move out of the
// trash, so a Created step is kept as it is.
UndoRun redo_entry(UndoEntry entry, const CancelFlag& cancel);

// Moves one item back without replacing anything, across volumes by copy and
// removal, keeping the trash-origin record current.
Status move_item(const std::filesystem::path& source, const std::filesystem::path& destination,
                 const CancelFlag& cancel);

}  // namespace quillmere
