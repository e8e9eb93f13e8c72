#pragma once
// The window's queue of file operations. Entries are never removed one by
// one: the finished history is dropped at the next enqueue once nothing is
// pending or running.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "io_error.h"
#include "operations/file_operation.h"

namespace quillmere {

enum class QueuedFileOperationState : std::uint8_t { Pending = 0, Running = 1, Completed = 2, Cancelled = 3, Failed = 4 };

struct QueuedFileOperation {
  FileOperation operation;
  std::uint64_t id = 0;
  QueuedFileOperationState state = QueuedFileOperationState::Pending;

  bool operator==(const QueuedFileOperation&) const = default;
};

struct FileOperationQueue {
  std::vector<QueuedFileOperation> entries;
  std::uint64_t next_id = 1;

  // One id per operation, in order; an empty list changes nothing.
  std::vector<std::uint64_t> enqueue_operations(std::vector<FileOperation> operations);
  // Pending → Cancelled; cancelling a cancelled entry succeeds again.
  Status cancel(std::uint64_t id);

  // The destinations of Pending and Running entries: what new plans avoid.
  std::vector<std::filesystem::path> reserved_destinations() const;
};

}  // namespace quillmere
