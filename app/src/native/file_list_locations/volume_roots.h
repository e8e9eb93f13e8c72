#pragma once
// The mounted volumes shown under This PC and Network. On this system they
// come from the mount table: mount points under /media/<user>,
// /run/media/<user> and /mnt, and every network mount; "/" is the system volume.
// Network adds the shares GIO mounted (gio_network_roots.h), which the mount
// table cannot name.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "native/app_state/instant.h"
#include "native/file_list_locations/gio_network_roots.h"
#include "platform/mount_table.h"

namespace quillmere::native {

// The volume roots of `mounts` for the user, sorted by lower-case name, then path.
std::vector<std::filesystem::path> native_volume_roots_from_mounts(const std::vector<platform::MountRecord>& mounts,
                                                                   std::string_view user);

// The roots whose mount is a network volume (native_is_network_volume).
std::vector<std::filesystem::path> native_network_volume_roots_from_mounts(
    const std::vector<std::filesystem::path>& roots, const std::vector<platform::MountRecord>& mounts);

// The volumes mounted now. The argument names the macOS volumes folder and
// is kept for the callers; the mount table answers for it here.
std::vector<std::filesystem::path> native_macos_mounted_volume_roots(const std::filesystem::path& volumes_folder);
std::vector<std::filesystem::path> native_macos_network_volume_roots(const std::vector<std::filesystem::path>& roots);

// The volumes the This PC (Locations) and Network pages list, when each was
// last read, and where they are read from.
struct NativeVolumeRootsState {
  std::vector<std::filesystem::path> this_pc_volume_roots;
  std::vector<std::filesystem::path> network_volume_roots;
  NativeInstant last_this_pc_refresh;
  NativeInstant last_network_refresh;
  // Where the This PC and Network pages take their candidate roots from.
  std::function<std::vector<std::filesystem::path>()> this_pc_root_provider;
  std::function<std::vector<std::filesystem::path>()> network_root_provider;
  // GIO's shares, read on a job of their own and merged into Network.
  NativeGioNetworkRoots gio_network;

  // The pages' roots read again from their providers (nothing without one);
  // Network's with GIO's last answer merged in (no job is started here).
  void refresh_this_pc_volume_roots();
  void refresh_network_volume_roots();
};

}  // namespace quillmere::native
