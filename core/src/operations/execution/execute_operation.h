#pragma once
// The entry of the engine: checks one FileOperation and runs it.

#include <filesystem>
#include <optional>

#include "io_error.h"
#include "operations/execution/progress.h"
#include "operations/file_operation.h"

namespace quillmere {

// Blocks until the operation has finished or failed. Items that a replacing
// operation displaces go into `trash_folder`.
// A copy's files go to the `helpers` lent, when given.
Result<FileOperationOutcome> execute_file_operation_with_outcome(const FileOperation& operation,
                                                                 const std::filesystem::path& trash_folder,
                                                                 const CancelFlag& cancel,
                                                                 const ProgressCallback& progress,
                                                                 const HelperThreads& helpers = {});

// The same steps with no trash folder (a displaced item is deleted) and no
// progress receiver; used by undo and redo.
Result<FileOperationOutcome> execute_operation(const FileOperation& operation, const CancelFlag& cancel);

// The same steps with an optional trash folder; the inline rename passes
// none and discards every report.
Result<FileOperationOutcome> execute_operation_with_progress(const FileOperation& operation,
                                                             const std::optional<std::filesystem::path>& trash_folder,
                                                             const CancelFlag& cancel,
                                                             const ProgressCallback& progress,
                                                             const HelperThreads& helpers = {});

}  // namespace quillmere
