#pragma once
// What the Locations and Network pages know of a volume: its mount identity
// (file-system type and where it was mounted from, from the mount table), the
// network test, and its space summary.
//
// The space comes from statvfs, which can hang on a network mount: code on
// the interface thread reads it through the process's
// platform::VolumeSpaceService (the last value read, never blocking); only
// work off that thread calls the blocking form. Properties shows the same
// summary for a drive.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/file_entry.h"
#include "platform/mount_table.h"
#include "platform/volume_space.h"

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

// The summary of a volume's space: none without one; total, free = the
// space available to an ordinary user, used = total - free; the type
// trimmed and upper-cased.
std::optional<NativeVolumeSpaceSummary> native_volume_space_summary_from_space(
    const std::optional<platform::VolumeSpace>& space);

// Blocking: statvfs on this thread and the type from the mount table.
std::optional<NativeVolumeSpaceSummary> native_volume_space_summary(const std::filesystem::path& path);

// Through the service: its last value at once, never blocking, or (`wait`,
// for background jobs) a value waited for at most its time limit. The
// lookup refers to the service, which must outlive it (the process's shared
// one, used when none is given, always does).
std::optional<NativeVolumeSpaceSummary> native_volume_space_summary(const std::filesystem::path& path,
                                                                    platform::VolumeSpaceService& volumes,
                                                                    bool wait = false);
NativeVolumeSpaceLookup native_volume_space_lookup(
    bool wait, platform::VolumeSpaceService& volumes = platform::shared_volume_space_service());

// The shares GIO mounted all lie in gvfs's one FUSE mount, whose statvfs
// tells nothing of them (0 bytes of 0): a share's space is GIO's answer, or
// unknown when GIO gave no size. Other paths go to `others`.
NativeVolumeSpaceLookup native_volume_space_lookup_with_gio_mounts(std::vector<platform::MountRecord> gio_mounts,
                                                                  NativeVolumeSpaceLookup others);

}  // namespace quillmere::native
