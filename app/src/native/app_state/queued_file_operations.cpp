// The folder state's file-operation queue: copies, moves, moves to the Trash
// and permanent deletions are planned here, appended and left to the
// operation runtime, which runs them one at a time on a worker. Nothing here
// copies, moves or deletes.

#include <algorithm>

#include "native/app_state/native_quillmere_state.h"
#include "native/formatting_files/item_error_text.h"
#include "operations/delete_plan.h"
#include "operations/mount_roots.h"
#include "operations/paste_plan.h"
#include "operations/trash_plan.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "trash/trash_folders.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Open means not finished: waiting or being run.
bool is_open(const QueuedFileOperation& entry) {
  return entry.state == QueuedFileOperationState::Pending || entry.state == QueuedFileOperationState::Running;
}

}  // namespace

// Answers the length of this batch, not of the whole queue; it is read before the vector is moved
// away.
std::size_t NativeQuillmereState::enqueue_file_operations(std::vector<FileOperation> operations) {
  const std::size_t count = operations.size();
  operation_queue.enqueue_operations(std::move(operations));
  return count;
}

// The trash folder is made before the plan is worked out for it, so it can remain on disk when
// planning fails. The queue and the selection change only after the plan has succeeded.
Result<std::size_t> NativeQuillmereState::queue_paths_to_trash(const std::vector<fs::path>& paths,
                                                               const fs::path& trash_folder) {
  if (paths.empty()) return fail(ErrorKind::InvalidInput, "no selected file for delete command");
  if (Status made = create_home_trash(trash_folder); !made) return std::unexpected(made.error());
  Result<TrashPlan> plan = TrashPlan::for_trash_dir(paths, trash_folder);
  if (!plan) return std::unexpected(plan.error());
  const std::size_t count = enqueue_file_operations(std::move(plan->operations));
  retain_selection_after_queued_delete(paths);
  return count;
}

// Same order as the move to the Trash, without a folder to prepare: plan all the paths, append the
// batch, then take the paths out of the selection. The items are still on disk when this returns.
Result<std::size_t> NativeQuillmereState::queue_paths_for_permanent_delete(const std::vector<fs::path>& paths) {
  if (paths.empty()) return fail(ErrorKind::InvalidInput, "no selected file for permanent delete command");
  Result<std::vector<FileOperation>> operations = permanent_delete_operations(paths);
  if (!operations) return std::unexpected(operations.error());
  const std::size_t count = enqueue_file_operations(std::move(*operations));
  retain_selection_after_queued_delete(paths);
  return count;
}

Result<std::size_t> NativeQuillmereState::queue_payload_into_folder(const ClipboardPayload& payload,
                                                                    const fs::path& folder,
                                                                    std::string_view action_word) {
  // The status follows links, so a link to a folder is accepted as a destination. A missing folder
  // and a plain file get the same message.
  auto status = platform::followed_status(folder);
  if (!status || !status->is_directory()) {
    return fail(ErrorKind::InvalidInput, std::string(action_word) + " destination is not a folder");
  }
  // Queued operations have not written their destinations yet, so the disk alone does not show
  // those names as taken. If a copy to "a.txt" in this folder is still Pending, the planner learns
  // of that name only from this list.
  const std::vector<fs::path> reserved = queued_operation_destinations();
  Result<PastePlan> plan = PastePlan::for_destination_avoiding(payload, folder, reserved);
  if (!plan) return std::unexpected(plan.error());
  const std::size_t count = enqueue_file_operations(std::move(plan->operations));
  // Reached only when the batch is queued; a refused paste or drop keeps the selection.
  clear_selection();
  return count;
}

Result<std::size_t> NativeQuillmereState::queue_drop_payload_into_folder(const DragDropPayload& payload,
                                                                         const fs::path& folder) {
  // A share or a volume dragged onto a folder is never moved there.
  if (payload.effect == DropEffect::Move) {
    if (std::optional<fs::path> root = first_mount_root(payload.paths)) {
      return std::unexpected(native_connection_error(*root));
    }
  }
  // A payload for this one call, so that a drop goes through the same checks and planning as a
  // paste. The window's own clipboard is neither read nor changed.
  ClipboardPayload clipboard_payload{.urls = ClipboardPayload::finder_paths(payload.paths), .effect = payload.effect};
  return queue_payload_into_folder(clipboard_payload, folder, "drop");
}

Result<std::size_t> NativeQuillmereState::queue_clipboard_paste_into_current_path() {
  return queue_clipboard_paste_into_destination_dir(current_path);
}

Result<std::size_t> NativeQuillmereState::queue_clipboard_paste_into_destination_dir(const fs::path& folder) {
  if (!clipboard) return fail(ErrorKind::InvalidInput, "native clipboard is empty");
  // A copy: the clipboard keeps its URLs until the moves complete.
  const ClipboardPayload payload = *clipboard;
  return queue_payload_into_folder(payload, folder, "paste");
}

std::vector<fs::path> NativeQuillmereState::queued_operation_destinations() const {
  return operation_queue.reserved_destinations();
}

std::size_t NativeQuillmereState::open_operation_count() const {
  return static_cast<std::size_t>(
      std::count_if(operation_queue.entries.begin(), operation_queue.entries.end(), is_open));
}

// Takes entries in queue order: with Completed, Running, Pending, Pending, the third one starts.
// It does not check whether another entry is already Running, so running one at a time is up to
// the caller. The operation is answered as a copy, and the id is what complete_running_operation
// needs later.
std::optional<std::pair<std::uint64_t, FileOperation>> NativeQuillmereState::start_next_pending_operation() {
  for (QueuedFileOperation& entry : operation_queue.entries) {
    if (entry.state != QueuedFileOperationState::Pending) continue;
    entry.state = QueuedFileOperationState::Running;
    return std::pair(entry.id, entry.operation);
  }
  return std::nullopt;
}

Status NativeQuillmereState::complete_running_operation(std::uint64_t id) {
  auto entry = std::find_if(operation_queue.entries.begin(), operation_queue.entries.end(),
                            [&](const QueuedFileOperation& item) { return item.id == id; });
  if (entry == operation_queue.entries.end()) return fail(ErrorKind::NotFound, "queued file operation not found");
  // Guards against completing an entry twice or before it started: a second call with the same id
  // finds it Completed and gets InvalidInput, and the cut set is left alone.
  if (entry->state != QueuedFileOperationState::Running) {
    return fail(ErrorKind::InvalidInput, "queued file operation is not running");
  }
  entry->state = QueuedFileOperationState::Completed;
  const FileOperation operation = entry->operation;
  // The cut set shrinks only now, so a cut item stays cut while its move is waiting or running.
  consume_completed_cut_source(operation);
  return {};
}

// Compares every selected path with every queued one, so the cost grows with the product of both
// lengths.
void NativeQuillmereState::retain_selection_after_queued_delete(const std::vector<fs::path>& paths) {
  auto queued = [&](const fs::path& path) {
    return std::any_of(paths.begin(), paths.end(), [&](const fs::path& item) { return paths_equal(item, path); });
  };
  // The revision moves on only when a path really left, so that what was worked out from an
  // unchanged selection stays valid.
  if (std::erase_if(selected_paths, queued) != 0) note_selection_changed();
  // The focus goes to the first path left even when the focused item was not queued. With a, b, c
  // selected, c focused and a deleted, the focus becomes b.
  focus_path = selected_paths.empty() ? std::nullopt : std::optional(selected_paths.front());
  // Must follow the focus line, since a queued anchor takes the new focus; both are empty when
  // nothing is left selected. An anchor that was not queued stays.
  if (anchor_path && queued(*anchor_path)) anchor_path = focus_path;
}

}  // namespace quillmere::native
