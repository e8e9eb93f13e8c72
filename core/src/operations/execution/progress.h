#pragma once
// What every long file operation is handed: the cancel flag, progress
// callback and lent helper threads of every long job (platform/job_control.h),
// under the core's names.

#include "io_error.h"
#include "operations/file_operation.h"
#include "platform/job_control.h"

namespace quillmere {

using CancelFlag = platform::CancelFlag;
using ProgressCallback = platform::ProgressCallback;
using HelperThreads = platform::HelperThreads;

// Success while the flag is clear; otherwise "file operation cancelled".
Status check_file_operation_cancelled(const CancelFlag& cancel);

}  // namespace quillmere
