#pragma once
// What the window keeps of its file operations beside the folder state's
// queue: the one operation that runs, the batch it belongs to, the one item
// job (compress, extract, rename across volumes) and what runs them.

#include <cstdint>
#include <optional>

#include "native/file_operations/background_file_operation.h"
#include "native/file_operations/file_operation_batch.h"

namespace quillmere::native {

struct NativeFileOperationRuntime {
  std::optional<NativeBackgroundFileOperation> running_file_operation;
  std::optional<NativeFileOperationBatch> file_operation_batch;
  std::optional<NativeBackgroundItemJob> running_item_job;
  // The count a cancel reported, so that the worker's own "1 cancelled"
  // does not replace a larger one.
  std::optional<std::uint64_t> reported_cancel_count;
  NativeFileOperationExecutor executor = native_engine_file_operation_executor();
  // The system pasteboard's change counts: the last one seen and one to
  // ignore, so that a cut pasted twice is not taken back from the pasteboard.
  std::optional<std::uint64_t> pasteboard_change_count_last_seen;
  std::optional<std::uint64_t> pasteboard_change_count_ignored;
};

}  // namespace quillmere::native
