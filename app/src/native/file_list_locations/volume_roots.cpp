#include "native/file_list_locations/volume_roots.h"

#include <algorithm>

#include "paths/path_parts.h"
#include "paths/path_text.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace {

bool is_network_mount(const platform::MountRecord& mount) {
  return platform::is_network_file_system_type(mount.file_system_type) || mount.source.starts_with("//") ||
         mount.source.find(":/") != std::string::npos;
}

}  // namespace

std::vector<std::filesystem::path> native_volume_roots_from_mounts(const std::vector<platform::MountRecord>& mounts) {
  std::vector<std::filesystem::path> roots;
  for (const platform::MountRecord& mount : platform::user_volume_mounts(mounts)) roots.push_back(mount.mount_point);
  std::stable_sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
    std::string la = unicode_lower(path_title(a));
    std::string lb = unicode_lower(path_title(b));
    if (la != lb) return la < lb;
    return a.native() < b.native();
  });
  return roots;
}

std::vector<std::filesystem::path> native_network_volume_roots_from_mounts(
    const std::vector<std::filesystem::path>& roots, const std::vector<platform::MountRecord>& mounts) {
  std::vector<std::filesystem::path> network;
  for (const std::filesystem::path& root : roots) {
    // The last record for a mount point is the one in force.
    const platform::MountRecord* found = nullptr;
    for (const platform::MountRecord& mount : mounts) {
      if (paths_equal(mount.mount_point, root)) found = &mount;
    }
    if (found != nullptr && is_network_mount(*found)) network.push_back(root);
  }
  return network;
}

std::vector<std::filesystem::path> native_macos_mounted_volume_roots(const std::filesystem::path& volumes_folder) {
  (void)volumes_folder;
  return native_volume_roots_from_mounts(platform::current_mounts());
}

std::vector<std::filesystem::path> native_macos_network_volume_roots(const std::vector<std::filesystem::path>& roots) {
  return native_network_volume_roots_from_mounts(roots, platform::current_mounts());
}

}  // namespace quillmere::native
