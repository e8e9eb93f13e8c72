#pragma once
// What the Locations and Network pages know of a volume: its mount identity
// (file-system type and where it was mounted from, from the mount table), the
// network test, and its space summary.
//
// The space comes from statvfs, which can hang on a network mount: code on
// the interface thread reads it through a platform::VolumeCapacityService
// (the last value read, never blocking); only work off that thread calls the
// blocking form.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/file_entry.h"
#include "platform/mount_table.h"
#include "platform/volume_capacity.h"

namespace quillmere::native {

struct NativeVolumeMountIdentity {
  std::string file_system_type;  // "ext4", "nfs4", "smbfs", ...
  std::string mounted_from;      // "/dev/sdb1", "//host/share", "server:/export"
  bool operator==(const NativeVolumeMountIdentity&) const = default;
};

struct NativeMountedVolumeEntry {
  FileEntry entry;
  std::optional<NativeVolumeMountIdentity> identity;
};

struct NativeVolumeSpaceSummary {
  std::optional<std::string> file_system_type;  // trimmed, upper-cased; none when empty
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;
  std::uint64_t used_bytes = 0;
  bool operator==(const NativeVolumeSpaceSummary&) const = default;
};

// The space summary of a volume when it is known; none means unknown.
using NativeVolumeSpaceLookup = std::function<std::optional<NativeVolumeSpaceSummary>(const std::filesystem::path&)>;

// Network when the trimmed, lower-cased type is a network file system (nfs,
// cifs, smbfs, afpfs, webdav, webdavfs, and Linux's nfs4, smb3, fuse.sshfs,
// davfs, ...), or the source begins with "//" or contains ":/".
bool native_is_network_volume(std::string_view file_system_type, std::string_view mounted_from);

// The identity of the mount that holds the path: the last record mounted
// exactly there, else the one with the longest mount point above the path.
// None when no record holds it. No file-system access.
std::optional<NativeVolumeMountIdentity> native_volume_mount_identity(const std::filesystem::path& path,
                                                                      const std::vector<platform::MountRecord>& mounts);
// The same against this process's mount table.
std::optional<NativeVolumeMountIdentity> native_volume_mount_identity(const std::filesystem::path& path);

// The summary of a statvfs reading: none without one or with a block size of
// 0; total and free (the available blocks, at most the total) saturate at the
// largest 64-bit value; used = total - free.
std::optional<NativeVolumeSpaceSummary> native_volume_space_summary_from_space(
    const std::optional<platform::VolumeSpace>& space, std::string_view file_system_type);

// Blocking: statvfs on this thread and the type from the mount table.
std::optional<NativeVolumeSpaceSummary> native_volume_space_summary(const std::filesystem::path& path);

// Never blocks: the service's last value and the type from `mounts`.
std::optional<NativeVolumeSpaceSummary> native_volume_space_summary(const std::filesystem::path& path,
                                                                    platform::VolumeCapacityService& capacities,
                                                                    const std::vector<platform::MountRecord>& mounts);

// A lookup through the capacity service, with the types of the mount table
// as read now: the last value at once, or (`wait`, for background jobs) a
// value waited for at most the service's time limit.
NativeVolumeSpaceLookup native_volume_space_lookup(std::shared_ptr<platform::VolumeCapacityService> capacities,
                                                   bool wait);

}  // namespace quillmere::native
