#pragma once
// The mounted volumes shown under This PC and Network. On this system they
// come from the mount table: mount points under /media, /run/media/<user>
// and /mnt, and every network mount; "/" is the system volume.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// Where removable volumes appear when nothing else says: udisks mounts them
// at /media/<user>/<label>.
std::filesystem::path default_macos_volumes_root();

// The file-system type and mounted-from source of the file system that holds
// a path (texts with invalid UTF-8 replaced).
struct NativeVolumeMountIdentity {
  std::string file_system_type;
  std::string source;
};

// The mount whose mount point is the longest leading part of the path (the
// last record of a mount point is the one in force); none when no record
// covers it.
std::optional<NativeVolumeMountIdentity> native_volume_mount_identity(const std::filesystem::path& path,
                                                                      const std::vector<platform::MountRecord>& mounts);
std::optional<NativeVolumeMountIdentity> native_volume_mount_identity(const std::filesystem::path& path);

// A network volume: by its type (trimmed, lower-cased: nfs, cifs, smbfs,
// afpfs, webdav, webdavfs and Linux's network file systems), or by a source
// that starts with "//" or a remote scheme, or contains ":/".
bool native_is_network_volume(std::string_view file_system_type, std::string_view source);

}  // namespace quillmere::native
