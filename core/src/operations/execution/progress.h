#pragma once
// What every long file operation is handed: a shared cancel flag, tested at
// fixed points, and a callback that receives each progress report.

#include <atomic>
#include <functional>

#include "io_error.h"
#include "operations/file_operation.h"

namespace quillmere {

using CancelFlag = std::atomic<bool>;
using ProgressCallback = std::function<void(FileOperationProgress)>;

// Success while the flag is clear; otherwise "file operation cancelled".
Status check_file_operation_cancelled(const CancelFlag& cancel);

}  // namespace quillmere
