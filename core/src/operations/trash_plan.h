#pragma once
// Moving items into a trash folder, and bringing them back.

#include <filesystem>
#include <span>
#include <utility>
#include <vector>

#include "io_error.h"
#include "operations/file_operation.h"

namespace quillmere {

struct TrashPlan {
  std::vector<FileOperation> operations;  // all of kind Trash

  // Free names in the "files" folder of the home trash `trash_folder`, with
  // no record of that name either; queued work is not taken into account.
  // Where each item goes is settled when it moves: an item on another
  // volume goes to that volume's trash, and a name another program took
  // meanwhile gives way to the next free one. A mount's top folder is
  // refused (operations/mount_roots.h).
  static Result<TrashPlan> for_trash_dir(std::span<const std::filesystem::path> sources,
                                         const std::filesystem::path& trash_folder);
};

// One (path inside the trash, former path) pair per item to restore.
using TrashRestoreItem = std::pair<std::filesystem::path, std::filesystem::path>;

// Moves back to the former paths, under the next free numbered name when a
// former place is taken or reserved.
std::vector<FileOperation> trash_restore_operations(std::span<const TrashRestoreItem> items,
                                                    std::span<const std::filesystem::path> reserved);

}  // namespace quillmere
