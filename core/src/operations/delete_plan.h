#pragma once
// Planning a permanent deletion.

#include <filesystem>
#include <span>
#include <vector>

#include "io_error.h"
#include "operations/file_operation.h"

namespace quillmere {

// One Delete per path, in order. All or nothing: an item whose status cannot
// be read, or a mount's top folder (operations/mount_roots.h), fails the call.
Result<std::vector<FileOperation>> permanent_delete_operations(std::span<const std::filesystem::path> paths);

}  // namespace quillmere
