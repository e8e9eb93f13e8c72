#pragma once
// The operation model: every change made to files for the user is a list of
// these values.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/job_control.h"

namespace quillmere {

enum class FileOperationKind : std::uint8_t {
  Copy = 0,           // the destination must not exist
  CopyReplacing = 1,  // replaces an existing destination
  Move = 2,
  MoveReplacing = 3,
  Trash = 4,   // destination: the new path inside a trash folder
  Delete = 5,  // destination repeats the source
};

// Copy → CopyReplacing, Move → MoveReplacing; the others are unchanged.
FileOperationKind replacing_kind(FileOperationKind kind);

struct FileOperation {
  std::filesystem::path source;
  std::filesystem::path destination;
  FileOperationKind kind = FileOperationKind::Copy;

  bool operator==(const FileOperation&) const = default;
};

// The snapshot the operation worker publishes: the progress report of every
// long job (a total_bytes of 0 means no byte total was counted).
using FileOperationProgress = platform::JobProgress;

struct FileOperationOutcome {
  // Where the item ended up; for Delete the source itself.
  std::filesystem::path destination;
  // Where a replaced item went inside a trash folder.
  std::optional<std::filesystem::path> replaced_trash_path;

  bool operator==(const FileOperationOutcome&) const = default;
};

}  // namespace quillmere
