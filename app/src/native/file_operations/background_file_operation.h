#pragma once
// One file operation running on a worker thread of its own. The worker and
// the window share three things: the newest-progress slot (a mutex around
// the latest report: the worker replaces it, the frame loop takes it), the
// cancel flag, and a channel that carries exactly one result. The worker
// never waits for the window; a window that is gone makes its send fail
// quietly.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "io_error.h"
#include "native/app_state/instant.h"
#include "native/file_operations/file_operation_batch.h"
#include "operations/execution/progress.h"
#include "operations/file_operation.h"
#include "platform/background_job.h"
#include "undo/undo_entry.h"

namespace quillmere::native {

// Holds only the newest report.
class NativeProgressSlot {
 public:
  void replace(FileOperationProgress progress) {
    std::lock_guard lock(mutex_);
    latest_ = std::move(progress);
  }
  std::optional<FileOperationProgress> take() {
    std::lock_guard lock(mutex_);
    std::optional<FileOperationProgress> taken = std::move(latest_);
    latest_.reset();
    return taken;
  }

 private:
  std::mutex mutex_;
  std::optional<FileOperationProgress> latest_;
};

using NativeSharedProgressSlot = std::shared_ptr<NativeProgressSlot>;

// What runs one operation; the engine's execute_file_operation_with_outcome
// unless a test puts another in its place.
using NativeFileOperationExecutor = std::function<Result<FileOperationOutcome>(
    const FileOperation&, const std::filesystem::path& trash_folder, const CancelFlag&, const ProgressCallback&)>;
NativeFileOperationExecutor native_engine_file_operation_executor();

struct NativeBackgroundFileOperation {
  std::uint64_t id = 0;  // of the queue entry that runs
  FileOperation operation;
  platform::SharedCancelFlag cancel;
  platform::Receiver<Result<FileOperationOutcome>> receiver;
  NativeSharedProgressSlot shared_progress;
  std::optional<FileOperationProgress> latest_progress;
  NativeInstant started;
  // The progress dialog may appear without the 200 ms delay.
  bool shown_at_once = false;
};

// Starts the worker for the operation; the thread is not joined.
NativeBackgroundFileOperation native_start_background_file_operation(std::uint64_t id, FileOperation operation,
                                                                     std::filesystem::path trash_folder,
                                                                     bool shown_at_once, NativeInstant now,
                                                                     const NativeFileOperationExecutor& executor);

// A compress, an extract or a rename across volumes: one job on a worker
// with the copy engine's cancel flag and progress, which the window finishes
// as the command would have (undo entry, status, new listing, selection).
enum class NativeItemJobKind : std::uint8_t { Compress = 0, Extract = 1, Rename = 2 };

using NativeItemJobWork = std::function<Result<std::uint64_t>(const CancelFlag&, const ProgressCallback&)>;

struct NativeBackgroundItemJob {
  NativeItemJobKind kind = NativeItemJobKind::Compress;
  std::filesystem::path source;       // the first item, the archive, or the renamed item
  std::filesystem::path destination;  // the archive, the folder, or the new name
  std::string_view action_key;        // the status action of a compress or extract
  std::string missing_message;        // when the archive or folder is missing afterwards
  std::string rename_text;            // the editor's text, given back when a rename fails
  platform::SharedCancelFlag cancel;
  platform::Receiver<Result<std::uint64_t>> receiver;
  NativeSharedProgressSlot shared_progress;
  std::optional<FileOperationProgress> latest_progress;
  NativeInstant started;
};

NativeBackgroundItemJob native_start_background_item_job(NativeItemJobKind kind, std::filesystem::path source,
                                                         std::filesystem::path destination, NativeItemJobWork work,
                                                         NativeInstant now);

// The first 200 ms of an operation not shown at once pass without a dialog.
inline constexpr std::chrono::milliseconds native_progress_dialog_delay{200};

// How long closing the window waits for a cancelled worker's rollback.
inline constexpr std::chrono::seconds native_close_rollback_wait{5};

// Waits until the receiver holds a value or every sender is gone, at most
// `limit`; whether it did.
template <class T>
bool native_wait_for_worker(const platform::Receiver<T>& receiver, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (receiver.status() == platform::ReceiveStatus::Empty) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace quillmere::native
