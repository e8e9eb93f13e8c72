#pragma once
// Permanent deletion. There is no rollback: what was removed stays removed.

#include <filesystem>
#include <vector>

#include "io_error.h"
#include "operations/execution/progress.h"

namespace quillmere {

// Appends every item under `path` after its contents, siblings in byte order
// of their names, then `path` itself; links are never followed. A volume
// mounted anywhere inside fails the plan with InvalidInput "folder contains
// a mounted volume: " + the mount point, before anything is removed.
Status collect_delete_plan(const std::filesystem::path& path, std::vector<std::filesystem::path>& plan);

// Removes the plan of `path` item by item with progress and cancel checks.
// Every item below `path` is removed by name from the folder it was listed
// in; a folder replaced meanwhile (by a link or another folder) stops the
// deletion with "filesystem entry changed during deletion: " + its path.
Status delete_path_with_progress(const std::filesystem::path& path, const CancelFlag& cancel,
                                 const ProgressCallback& progress);

// Success when nothing is there; a directory goes with its whole contents,
// by the same walk as delete_path_with_progress. An error of the system
// names the item it concerns.
Status remove_path_without_following(const std::filesystem::path& path);

}  // namespace quillmere
