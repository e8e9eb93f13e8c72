#pragma once
// What the shell-link readers ask of the machine: whether a path exists, the
// mounted volumes that Windows drive labels and UNC shares map onto, and the
// environment that icon locations expand. The readers take it as an argument
// so that tests and fuzz targets can answer for the machine;
// native_lnk_system() gives the real answers.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/mount_table.h"

namespace quillmere::native {

// A mounted network volume: its mount folder and what it was mounted from
// ("//nas/media", "nas:/export", "smb://nas/media/").
struct NativeLnkMountedVolumeIdentity {
  std::filesystem::path mount_path;
  std::string source;
  bool operator==(const NativeLnkMountedVolumeIdentity&) const = default;
};

struct NativeLnkSystem {
  // The path's metadata, symbolic links followed, can be read.
  std::function<bool(const std::filesystem::path&)> exists;
  // The path names a regular file, symbolic links followed.
  std::function<bool(const std::filesystem::path&)> is_regular_file;
  // Where a drive label or share is looked for when no mounted volume has
  // its name ("/media/<user>").
  std::function<std::filesystem::path()> volumes_folder;
  // The mounted volume roots in their sorted order.
  std::function<std::vector<std::filesystem::path>()> volume_roots;
  // The mounted network volumes, mount table first, then GIO's mounts.
  std::function<std::vector<NativeLnkMountedVolumeIdentity>()> network_volumes;
  // A variable of the process environment; none when unset.
  std::function<std::optional<std::string>(const std::string&)> environment_variable;
  std::function<std::filesystem::path()> temporary_folder;
};

// The machine's own answers (file status, the mount table, GIO, the process
// environment). GIO is asked over D-Bus, which can wait up to 25 s: not for
// the interface thread.
const NativeLnkSystem& native_lnk_system();

// The same answers with GIO's network mounts as given (the window's last
// answer, read on a job of its own), so that nothing waits on D-Bus.
NativeLnkSystem native_lnk_system_with_gio_mounts(std::vector<platform::MountRecord> gio_mounts);

// Where removable volumes appear when nothing else says: udisks mounts them
// at /media/<user>/<label>.
std::filesystem::path native_lnk_default_volumes_folder();

// The network volumes among the mounted volume roots, each with the source
// of its mount, then GIO's network mounts with their URIs.
std::vector<NativeLnkMountedVolumeIdentity> native_lnk_mounted_volume_identities();
std::vector<NativeLnkMountedVolumeIdentity> native_lnk_mounted_volume_identities(
    const std::vector<std::filesystem::path>& volume_roots, const std::vector<platform::MountRecord>& mounts,
    const std::vector<platform::MountRecord>& gio_mounts);

}  // namespace quillmere::native
