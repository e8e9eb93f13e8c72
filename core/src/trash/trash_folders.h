#pragma once
// Which paths lie in trash folders, and the per-volume trash folders of the
// current user.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "io_error.h"

namespace quillmere {

// Makes the user's trash folder when it is missing: the folder itself for
// its owner alone (mode 0700), so other users cannot list what was trashed,
// and its missing parents with the usual mode. A folder already there is
// left as it is; anything else in its place is refused (ENOTDIR).
Status create_user_trash_folder(const std::filesystem::path& trash_folder);

// True when any component is exactly ".Trash" or ".Trashes"; nothing on
// disk is read.
bool path_is_in_trash(const std::filesystem::path& path);

// root/".Trashes"/<real uid> for each root where that is a usable trash
// folder (below), in the order of the roots. Nothing is created.
std::vector<std::filesystem::path> volume_trash_dirs(std::span<const std::filesystem::path> roots);

// Anyone may create names inside a volume's ".Trashes", so the user's folder
// there is only used, for moving items in as for listing and emptying, when
// ".Trashes" and the user's folder are real folders (not links) on `device`
// and the user's folder belongs to the user.
bool is_usable_volume_trash_folder(const std::filesystem::path& user_folder, std::uint64_t device);

}  // namespace quillmere
