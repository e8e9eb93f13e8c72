/*
 * Chooses destinations for items going into a trash folder and for items coming back out, without
 * moving anything itself. Both directions record each chosen path in a set of reservations, so
 * items of one call do not share a destination. Trashing stops at the first source that fails a
 * check, while restoring has no error result and gives one operation per item.
 */
#include "operations/trash_plan.h"

#include <system_error>

#include "operations/destination_reservations.h"
#include "operations/entry_paths.h"
#include "operations/mount_roots.h"
#include "paths/path_parts.h"
#include "trash/trash_records.h"

namespace quillmere {

namespace fs = std::filesystem;

Result<TrashPlan> TrashPlan::for_trash_dir(std::span<const fs::path> sources, const fs::path& trash_folder) {
  const TrashDirectory trash{trash_folder, std::nullopt};
  DestinationReservations reservations;
  TrashPlan plan;
  plan.operations.reserve(sources.size());
  for (const auto& source : sources) {
    std::error_code ec;
    const auto status = fs::symlink_status(source, ec);
    if (ec) return fail_code(ec);
    if (auto refused = refuse_mount_root(source); !refused) return std::unexpected(refused.error());
    const auto name = path_file_name(source);
    if (!name) return fail(ErrorKind::InvalidInput, "source path has no file name");
    const bool is_folder = status.type() == fs::file_type::directory;
    fs::path destination;
    // Counts up from 1 until a name is unused in this plan, in the files folder and among the
    // trash records.
    for (std::uint64_t n = 1;; ++n) {
      std::string candidate = trash_item_name(*name, is_folder, n);
      destination = trash.files() / candidate;
      if (!reservations.contains(destination) && !path_entry_exists(destination) &&
          !path_entry_exists(trash_record_path(trash, candidate))) {
        break;
      }
    }
    // Nothing is on disk yet, so this alone keeps "/a/x" and "/b/x" from getting the same name.
    reservations.insert(destination);
    plan.operations.push_back({source, std::move(destination), FileOperationKind::Trash});
  }
  return plan;
}

std::vector<FileOperation> trash_restore_operations(std::span<const TrashRestoreItem> items,
                                                    std::span<const fs::path> reserved) {
  DestinationReservations reservations = DestinationReservations::from_paths(reserved);
  std::vector<FileOperation> operations;
  operations.reserve(items.size());
  for (const auto& [in_trash, former] : items) {
    std::error_code ec;
    const auto status = fs::symlink_status(in_trash, ec);
    // An item whose status cannot be read is named as a non-folder and still gets its operation.
    const bool is_folder = !ec && status.type() == fs::file_type::directory;
    fs::path destination = unique_destination_path_avoiding(former, is_folder, reservations);
    reservations.insert(destination);
    operations.push_back({in_trash, std::move(destination), FileOperationKind::Move});
  }
  return operations;
}

}  // namespace quillmere
