#pragma once
// Which paths lie in trash folders, and the per-volume trash folders of the
// current user.

#include <filesystem>
#include <span>
#include <vector>

namespace quillmere {

// True when any component is exactly ".Trash" or ".Trashes"; nothing on
// disk is read.
bool path_is_in_trash(const std::filesystem::path& path);

// root/".Trashes"/<real uid> for each root where that is a folder, in the
// order of the roots. Nothing is created.
std::vector<std::filesystem::path> volume_trash_dirs(std::span<const std::filesystem::path> roots);

}  // namespace quillmere
