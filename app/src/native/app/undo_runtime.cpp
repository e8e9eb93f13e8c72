// Undo and Redo: the newest entry of a stack is replayed on a worker, and
// comes back on the other stack with the job's result. At most one job runs,
// never while a file operation runs, waits in the queue or waits for a
// dialog answer; and no queued operation starts while a job runs, so the two
// never act on the same files at once.

#include <chrono>

#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"

namespace quillmere::native {

namespace {

bool window_is_busy_for_undo(const NativeQuillmereApp& app) {
  return app.file_work_is_running() || app.state.open_operation_count() > 0 ||
         app.file_operation_dialogs.paste_conflict || app.file_operation_dialogs.delete_confirmation;
}

}  // namespace

bool NativeQuillmereApp::undo_is_possible(bool redo) const {
  if (window_is_busy_for_undo(*this)) return false;
  return redo ? !undo.undo_history.redo_stack.empty() : !undo.undo_history.undo_stack.empty();
}

Status NativeQuillmereApp::start_undo(bool redo) {
  if (window_is_busy_for_undo(*this)) return fail(ErrorKind::WouldBlock, native_text("status.undo_busy"));
  std::vector<UndoEntry>& stack = redo ? undo.undo_history.redo_stack : undo.undo_history.undo_stack;
  if (stack.empty()) {
    status.status_message = native_text(redo ? "status.redo_nothing" : "status.undo_nothing");
    return {};
  }
  UndoEntry entry = std::move(stack.back());
  stack.pop_back();
  undo.undo_job = native_start_undo_job(std::move(entry), redo, trash_folder, undo.replayer);
  status.error_message.reset();
  return {};
}

void NativeQuillmereApp::take_undo_job_result(NativeInstant now) {
  if (!undo.undo_job) return;
  NativeUndoJob& job = *undo.undo_job;
  std::optional<UndoRun> run = job.receiver.try_receive();
  if (!run && job.receiver.status() != platform::ReceiveStatus::Disconnected) return;
  const bool redo = job.redo;
  const std::string label = job.label;
  undo.undo_job.reset();

  std::string message;
  if (!run) {
    // The worker ended without a result: the entry is lost.
    message = native_format_text(redo ? "status.redo_failed" : "status.undo_failed",
                                 {{"count", "1"}, {"reason", "worker stopped"}});
  } else {
    const std::size_t failures = run->failures.size();
    const std::string reason = native_undo_failure_reason(*run);
    if (redo) {
      undo.undo_history.finish_redo(std::move(run->entry));
    } else {
      undo.undo_history.finish_undo(std::move(run->entry));
    }
    if (failures == 0) {
      message = native_format_text(redo ? "status.redo_done" : "status.undo_done", {{"action", label}});
    } else {
      message = native_format_text(redo ? "status.redo_failed" : "status.undo_failed",
                                   {{"count", std::to_string(failures)}, {"reason", reason}});
    }
  }
  status.status_message = message;
  status.toast = std::pair(message, now);
  refresh_after_file_change();
}

}  // namespace quillmere::native
