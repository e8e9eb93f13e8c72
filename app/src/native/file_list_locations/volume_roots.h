#pragma once
// The mounted volumes shown under This PC and Network. On this system they
// come from the mount table: mount points under /media, /run/media/<user>
// and /mnt, and every network mount; "/" is the system volume.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/mount_table.h"

namespace quillmere::native {

// The volume roots of `mounts`, sorted by lower-case name, then path.
std::vector<std::filesystem::path> native_volume_roots_from_mounts(const std::vector<platform::MountRecord>& mounts);

// The roots whose mount is a network file system (by type, or a source that
// begins with "//" or contains ":/").
std::vector<std::filesystem::path> native_network_volume_roots_from_mounts(
    const std::vector<std::filesystem::path>& roots, const std::vector<platform::MountRecord>& mounts);

// The volumes mounted now. The argument names the macOS volumes folder and
// is kept for the callers; the mount table answers for it here.
std::vector<std::filesystem::path> native_macos_mounted_volume_roots(const std::filesystem::path& volumes_folder);
std::vector<std::filesystem::path> native_macos_network_volume_roots(const std::vector<std::filesystem::path>& roots);

}  // namespace quillmere::native
