/*
 * Checks each path before handing back any operation, so a refusal of the last item also drops
 * what was built for the earlier ones.
 */
#include "operations/delete_plan.h"

#include "operations/mount_roots.h"
#include "platform/file_status.h"
#include "platform_result.h"

namespace quillmere {

namespace fs = std::filesystem;

Result<std::vector<FileOperation>> permanent_delete_operations(std::span<const fs::path> paths) {
  std::vector<FileOperation> operations;
  operations.reserve(paths.size());
  for (const fs::path& path : paths) {
    if (auto status = platform::link_status(path); !status) return std::unexpected(io_error_from_platform(status.error()));
    if (auto refused = refuse_mount_root(path); !refused) return std::unexpected(refused.error());
    // The item's path fills both path fields, as a deletion has nowhere to go.
    operations.push_back({path, path, FileOperationKind::Delete});
  }
  return operations;
}

}  // namespace quillmere
