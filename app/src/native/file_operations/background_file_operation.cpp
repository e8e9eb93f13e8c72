/*
 * Starts file operations and item jobs on background workers and hands the window a record to
 * follow each one by. Both starters build the same three links, a result channel, a progress slot
 * and a cancel flag, and give one end to the worker and the other to the returned record. Progress
 * passes through a throttle into the slot; the result is sent once, followed by a repaint request.
 */
#include "native/file_operations/background_file_operation.h"

#include "native/file_operations/progress_throttle.h"
#include "operations/execution/execute_operation.h"
#include "shell/window_shell.h"

namespace quillmere::native {

namespace {

// The callback of the worker: a report the window would not see before the
// next one costs a clock read; the others one lock and one move.
ProgressCallback progress_into(const NativeSharedProgressSlot& slot) {
  // The throttle lives inside the callback and changes with each report, hence "mutable"; every
  // job gets a fresh one. The captured slot pointer keeps the slot alive even after the window has
  // dropped its record.
  return [slot, throttle = NativeProgressThrottle()](FileOperationProgress progress) mutable {
    // The report is moved only after the throttle has looked at it and let it through; a report
    // held back is dropped, not queued.
    if (throttle.passes(progress, std::chrono::steady_clock::now())) slot->replace(std::move(progress));
  };
}

}  // namespace

NativeFileOperationExecutor native_engine_file_operation_executor() {
  return [](const FileOperation& operation, const std::filesystem::path& trash_folder, const CancelFlag& cancel,
            const ProgressCallback& progress) {
    // A copy's files are copied on a few threads of the job's own.
    return execute_file_operation_with_outcome(operation, trash_folder, cancel, progress,
                                               platform::run_on_helper_threads);
  };
}

NativeBackgroundFileOperation native_start_background_file_operation(std::uint64_t id, FileOperation operation,
                                                                     std::filesystem::path trash_folder,
                                                                     bool shown_at_once, NativeInstant now,
                                                                     const NativeFileOperationExecutor& executor) {
  auto [sender, receiver] = platform::make_channel<Result<FileOperationOutcome>>();
  NativeSharedProgressSlot slot = std::make_shared<NativeProgressSlot>();
  platform::SharedCancelFlag cancel = platform::make_cancel_flag();
  // The operation is copied into the job because the returned record needs it too. The executor is
  // copied as well, since the caller's reference may be gone by the time the worker runs. The slot
  // and the flag are shared, so a cancel set through the record reaches the running executor.
  platform::spawn_background_job(
      [sender = std::move(sender), operation, trash_folder = std::move(trash_folder), slot, cancel, executor] {
        // The result goes out before the repaint is requested; the other way round, the window
        // could repaint, find the channel still empty and miss it until a later repaint.
        sender.send(executor(operation, trash_folder, *cancel, progress_into(slot)));
        // Taken at once rather than at the next timed repaint.
        shell::request_window_repaint_from_any_thread();
      });
  // Moving the operation, slot and flag is fine only here, after the job has captured its own
  // copies.
  return NativeBackgroundFileOperation{.id = id,
                                       .operation = std::move(operation),
                                       .cancel = std::move(cancel),
                                       .receiver = std::move(receiver),
                                       .shared_progress = std::move(slot),
                                       .latest_progress = std::nullopt,
                                       .started = now,
                                       .shown_at_once = shown_at_once};
}

// The kind and the two paths are only recorded for the window and never reach the worker, so the
// work function must already carry the paths it needs.
NativeBackgroundItemJob native_start_background_item_job(NativeItemJobKind kind, std::filesystem::path source,
                                                         std::filesystem::path destination, NativeItemJobWork work,
                                                         NativeInstant now) {
  auto [sender, receiver] = platform::make_channel<Result<std::uint64_t>>();
  NativeSharedProgressSlot slot = std::make_shared<NativeProgressSlot>();
  platform::SharedCancelFlag cancel = platform::make_cancel_flag();
  platform::spawn_background_job([sender = std::move(sender), work = std::move(work), slot, cancel] {
    sender.send(work(*cancel, progress_into(slot)));
    shell::request_window_repaint_from_any_thread();
  });
  // The action key, missing message and rename text start empty for the caller to fill in. The key
  // is a string_view, so its text must outlive the record.
  return NativeBackgroundItemJob{.kind = kind,
                                 .source = std::move(source),
                                 .destination = std::move(destination),
                                 .action_key = {},
                                 .missing_message = {},
                                 .rename_text = {},
                                 .cancel = std::move(cancel),
                                 .receiver = std::move(receiver),
                                 .shared_progress = std::move(slot),
                                 .latest_progress = std::nullopt,
                                 .started = now};
}

}  // namespace quillmere::native
