#include "native/shortcuts_drag/lnk_system.h"

#include <cstdlib>
#include <system_error>

#include "native/file_list_locations/volume_roots.h"
#include "platform/file_status.h"
#include "platform/gio_mounts.h"
#include "platform/mount_table.h"

namespace quillmere::native {

namespace fs = std::filesystem;

std::vector<NativeLnkMountedVolumeIdentity> native_lnk_mounted_volume_identities() {
  std::vector<NativeLnkMountedVolumeIdentity> identities;
  const std::vector<platform::MountRecord> mounts = platform::current_mounts();
  for (const fs::path& root : native_volume_roots_from_mounts(mounts)) {
    auto identity = native_volume_mount_identity(root, mounts);
    if (!identity || !native_is_network_volume(identity->file_system_type, identity->source)) continue;
    identities.push_back({root, identity->source});
  }
  for (const platform::MountRecord& mount : platform::gio_network_mounts()) {
    if (native_is_network_volume(mount.file_system_type, mount.source)) {
      identities.push_back({mount.mount_point, mount.source});
    }
  }
  return identities;
}

const NativeLnkSystem& native_lnk_system() {
  static const NativeLnkSystem system{
      .exists = [](const fs::path& path) { return platform::followed_status(path).has_value(); },
      .is_regular_file =
          [](const fs::path& path) {
            auto status = platform::followed_status(path);
            return status && status->is_regular_file();
          },
      .volumes_folder = [] { return default_macos_volumes_root(); },
      .volume_roots = [] { return native_macos_mounted_volume_roots(default_macos_volumes_root()); },
      .network_volumes = [] { return native_lnk_mounted_volume_identities(); },
      .environment_variable = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      .temporary_folder =
          [] {
            std::error_code error;
            fs::path folder = fs::temp_directory_path(error);
            return error ? fs::path("/tmp") : folder;
          },
  };
  return system;
}

}  // namespace quillmere::native
