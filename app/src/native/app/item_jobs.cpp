// Compress, extract and a rename across volumes run on a worker of their
// own with the copy engine's cancel flag and progress, so a large archive
// never freezes the window. When the job ends the window does what the
// command would have done at once: the undo entry, the status line, the new
// listing with what was made selected.

#include <algorithm>
#include <chrono>
#include <utility>

#include "native/app/native_quillmere_app.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"
#include "native/shortcuts_drag/queued_cancel_count.h"
#include "operations/execution/execute_operation.h"
#include "platform/file_status.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

std::string_view compressed_action_key(ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::Zip: return "status.action.compressed_zip";
    case ArchiveFormat::NuPkg: return "status.action.compressed_nupkg";
    case ArchiveFormat::SevenZip: return "status.action.compressed_7z";
    case ArchiveFormat::Rar: return "status.action.compressed_rar";
    case ArchiveFormat::Tar: return "status.action.compressed_tar";
    case ArchiveFormat::TarGzip: return "status.action.compressed_targz";
    case ArchiveFormat::Cpio: return "status.action.compressed_cpio";
    case ArchiveFormat::Xar: return "status.action.compressed_xar";
    case ArchiveFormat::Uu: break;
  }
  return "status.action.compressed_uu";
}

// Only one piece of file work at a time: a queued operation, an item job or
// an undo.
Status require_idle(const NativeQuillmereApp& app) {
  if (app.file_work_is_running() || app.state.open_operation_count() > 0) {
    return fail(ErrorKind::WouldBlock, "another file operation is still running");
  }
  return {};
}

}  // namespace

Status NativeQuillmereApp::compress_selected_to(ArchiveFormat format) {
  if (Status idle = require_idle(*this); !idle) return idle;
  Result<NativeArchiveJobPlan> plan = state.plan_compress_selected(format);
  if (!plan) return std::unexpected(plan.error());
  NativeBackgroundItemJob job =
      native_start_background_item_job(NativeItemJobKind::Compress, std::move(plan->source),
                                       std::move(plan->destination), std::move(plan->execute), now());
  job.action_key = compressed_action_key(format);
  job.missing_message = std::string(archive_format_label(format)) + " archive was not created";
  file_operations.running_item_job = std::move(job);
  status.error_message.reset();
  return {};
}

Status NativeQuillmereApp::extract_selected_archive() {
  if (Status idle = require_idle(*this); !idle) return idle;
  Result<NativeArchiveJobPlan> plan = state.plan_extract_selected_archive();
  if (!plan) return std::unexpected(plan.error());
  NativeBackgroundItemJob job =
      native_start_background_item_job(NativeItemJobKind::Extract, std::move(plan->source),
                                       std::move(plan->destination), std::move(plan->execute), now());
  job.action_key = "status.action.extracted";
  job.missing_message = "ZIP archive destination was not created";
  file_operations.running_item_job = std::move(job);
  status.error_message.reset();
  return {};
}

Status NativeQuillmereApp::start_rename_across_volumes(const fs::path& source, const fs::path& destination,
                                                       std::string text) {
  if (Status idle = require_idle(*this); !idle) return idle;
  const FileOperation move{source, destination, FileOperationKind::Move};
  NativeItemJobWork work = [move](const CancelFlag& cancel, const ProgressCallback& progress) -> Result<std::uint64_t> {
    auto moved = execute_operation_with_progress(move, std::nullopt, cancel, progress);
    if (!moved) return std::unexpected(moved.error());
    return 1;
  };
  NativeBackgroundItemJob job =
      native_start_background_item_job(NativeItemJobKind::Rename, source, destination, std::move(work), now());
  job.rename_text = std::move(text);
  file_operations.running_item_job = std::move(job);
  status.error_message.reset();
  return {};
}

void NativeQuillmereApp::drain_background_item_job() {
  if (!file_operations.running_item_job) return;
  NativeBackgroundItemJob& running = *file_operations.running_item_job;
  if (std::optional<FileOperationProgress> progress = running.shared_progress->take()) {
    running.latest_progress = std::move(progress);
  }
  std::optional<Result<std::uint64_t>> result = running.receiver.try_receive();
  if (!result) {
    if (running.receiver.status() != platform::ReceiveStatus::Disconnected) return;
    result = std::unexpected(IoError::make(ErrorKind::BrokenPipe, "background file operation worker disconnected"));
  }
  NativeBackgroundItemJob job = std::move(running);
  file_operations.running_item_job.reset();
  const std::optional<std::uint64_t> cancel_count = std::exchange(file_operations.reported_cancel_count, std::nullopt);
  // Entries that a cancel stopped behind the job leave no batch to be
  // announced with a later operation.
  if (state.open_operation_count() == 0 && file_operations.file_operation_batch) {
    NativeFileOperationBatch stopped = std::move(*file_operations.file_operation_batch);
    file_operations.file_operation_batch.reset();
    record_file_operation_batch_undo(std::move(stopped));
  }

  if (!*result) {
    const IoError& error = result->error();
    if (job.kind == NativeItemJobKind::Rename) {
      // The editor opens again with what the user typed.
      inline_rename.rename = NativeRenameState{job.source, std::move(job.rename_text)};
    }
    if (error.kind() == ErrorKind::Interrupted) {
      // A cancel that stopped queued entries too keeps its larger count.
      status.status_message = format_queued_cancel_count(std::max<std::uint64_t>(cancel_count.value_or(1), 1));
      status.error_message.reset();
    } else {
      status.error_message = error.display_text();
    }
    refresh_after_file_change();
    return;
  }

  if (job.kind == NativeItemJobKind::Rename) {
    if (Status listed = state.relist_and_select(job.destination); !listed) {
      status.error_message = listed.error().display_text();
    }
    complete_rename(job.source, job.destination);
    refresh_after_file_change();
    return;
  }

  // A compress or an extract ends as the command would have.
  const UndoKind kind = job.kind == NativeItemJobKind::Compress ? UndoKind::Compress : UndoKind::Extract;
  undo.undo_history.record(UndoEntry{{UndoCreatedStep{job.destination}}, 1, kind});
  drop_navigation_tree_rows();
  trash_view.trash_entries_snapshot.reset();
  trash_view.filtered.reset();
  status.status_message = format_item_count(static_cast<std::size_t>(**result), job.action_key);
  status.error_message.reset();
  if (Status listed = state.relist_and_select(job.destination); !listed) {
    status.error_message = listed.error().display_text();
  }
  sync_address_bar_to_current_path();
  restart_current_folder_watcher();
  if (!platform::followed_status(job.destination)) {
    status.error_message = IoError::make(ErrorKind::NotFound, job.missing_message).display_text();
    return;
  }
  show_current_status_toast();
}

}  // namespace quillmere::native
