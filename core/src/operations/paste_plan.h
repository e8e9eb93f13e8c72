#pragma once
// Planning a paste or a drop into a destination folder against the
// destinations already promised to queued work.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "clipboard/payload.h"
#include "io_error.h"
#include "operations/file_operation.h"

namespace quillmere {

enum class PasteConflictChoice : std::uint8_t { Replace = 0, Skip = 1, KeepBoth = 2 };

// A name conflict: `destination` exists; `kind` is the plain Copy or Move.
struct PasteConflict {
  std::filesystem::path source;
  std::filesystem::path destination;
  FileOperationKind kind = FileOperationKind::Copy;

  std::optional<FileOperation> resolved_operation_avoiding(PasteConflictChoice choice,
                                                           std::span<const std::filesystem::path> reserved) const;

  bool operator==(const PasteConflict&) const = default;
};

struct PasteAnalysis {
  std::vector<FileOperation> operations;  // payload order
  std::vector<PasteConflict> conflicts;   // payload order
  DropEffect effect = DropEffect::Copy;
};

struct PastePlan {
  std::vector<FileOperation> operations;
  DropEffect effect = DropEffect::Copy;

  // All or nothing: the first error ends the call. A move refuses a mount's
  // top folder among its sources (operations/mount_roots.h).
  static Result<PasteAnalysis> analyze_destination_avoiding(const ClipboardPayload& payload,
                                                            const std::filesystem::path& destination,
                                                            std::span<const std::filesystem::path> reserved);
  // The analysis, refused with "destination already exists" on any conflict.
  static Result<PastePlan> for_destination_avoiding(const ClipboardPayload& payload,
                                                    const std::filesystem::path& destination,
                                                    std::span<const std::filesystem::path> reserved);
};

}  // namespace quillmere
