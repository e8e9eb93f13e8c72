#pragma once
// What the progress dialog shows while queued file operations wait or run:
// a headline of finished entries, a percentage, a line of what remains and
// the details of the operation in hand (with speed and time remaining once
// bytes have moved). Rebuilt every frame from the queue and the worker's
// latest report.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "operations/file_operation.h"
#include "operations/file_operation_queue.h"

namespace quillmere::native {

struct NativeOperationProgressDetailRow {
  std::string label;
  std::string value;

  bool operator==(const NativeOperationProgressDetailRow&) const = default;
};

struct NativeOperationProgressSummary {
  std::string title;     // "File operation"
  std::string headline;  // "{completed} of {total} items completed."
  std::string detail;    // what remains, with the bytes moved when known
  std::vector<NativeOperationProgressDetailRow> rows;
  bool cancellable = true;
  std::uint8_t percent = 0;  // 0 to 100
};

// None while no entry is pending or running. Without a report the
// percentage counts finished entries.
std::optional<NativeOperationProgressSummary> native_operation_progress_summary_with_progress(
    const FileOperationQueue& queue, const std::optional<FileOperationProgress>& progress,
    std::optional<std::chrono::nanoseconds> elapsed);

// The same model for one job that is not a queue entry (a compress, an
// extract, a rename across volumes): `action` names it ("Compress"),
// `source` and `destination` give the From and To rows.
NativeOperationProgressSummary native_single_job_progress_summary(const std::string& action,
                                                                  const std::filesystem::path& source,
                                                                  const std::filesystem::path& destination,
                                                                  const std::optional<FileOperationProgress>& progress,
                                                                  std::optional<std::chrono::nanoseconds> elapsed);

}  // namespace quillmere::native
