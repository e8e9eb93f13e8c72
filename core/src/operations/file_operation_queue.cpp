/*
 * Keeps the queue's entries in the order they were added and moves them from Pending to Cancelled;
 * the other state changes are not made here.
 */
#include "operations/file_operation_queue.h"

#include <algorithm>

namespace quillmere {

namespace {

bool is_open(const QueuedFileOperation& entry) {
  return entry.state == QueuedFileOperationState::Pending || entry.state == QueuedFileOperationState::Running;
}

}  // namespace

std::vector<std::uint64_t> FileOperationQueue::enqueue_operations(std::vector<FileOperation> operations) {
  std::vector<std::uint64_t> ids;
  if (operations.empty()) return ids;
  // One open entry keeps the whole history. Clearing leaves next_id alone: after finished entries
  // 1 and 2 are dropped, the next operation gets 3, and cancelling 1 answers NotFound.
  if (std::none_of(entries.begin(), entries.end(), is_open)) entries.clear();
  ids.reserve(operations.size());
  for (auto& operation : operations) {
    ids.push_back(next_id);
    entries.push_back({std::move(operation), next_id, QueuedFileOperationState::Pending});
    ++next_id;
  }
  return ids;
}

Status FileOperationQueue::cancel(std::uint64_t id) {
  auto found = std::find_if(entries.begin(), entries.end(), [id](const auto& entry) { return entry.id == id; });
  if (found == entries.end()) return fail(ErrorKind::NotFound, "queued file operation not found");
  switch (found->state) {
    case QueuedFileOperationState::Pending: found->state = QueuedFileOperationState::Cancelled; return {};
    case QueuedFileOperationState::Cancelled: return {};
    // Running, Completed and Failed entries are refused and keep their state.
    default: return fail(ErrorKind::InvalidInput, "queued file operation is not pending");
  }
}

// Finished, failed and cancelled entries no longer hold their destinations.
std::vector<std::filesystem::path> FileOperationQueue::reserved_destinations() const {
  std::vector<std::filesystem::path> out;
  for (const auto& entry : entries) {
    if (is_open(entry)) out.push_back(entry.operation.destination);
  }
  return out;
}

}  // namespace quillmere
