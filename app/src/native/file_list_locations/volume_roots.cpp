/*
 * Turns mount records into the sorted volume roots of the Locations page and filters given roots
 * down to the network volumes. The filter looks each root up in the mount records again, because a
 * root is only a path without type or source. The refresh methods fill the state's lists from its
 * providers, and the network one also merges in GIO's last roots.
 */
#include "native/file_list_locations/volume_roots.h"

#include <algorithm>

#include "native/file_list_locations/volume_space.h"
#include "native/navigation/navigation_rules.h"
#include "paths/path_parts.h"
#include "paths/path_text.h"
#include "text/unicode_text.h"

namespace quillmere::native {

std::vector<std::filesystem::path> native_volume_roots_from_mounts(const std::vector<platform::MountRecord>& mounts,
                                                                   std::string_view user) {
  std::vector<std::filesystem::path> roots;
  for (const platform::MountRecord& mount : platform::user_volume_mounts(mounts, user)) {
    roots.push_back(mount.mount_point);
  }
  std::stable_sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
    // The name decides before the path: /mnt/Alpha comes before /media/u/beta, and the paths are
    // compared only when the lower-case names are equal.
    std::string la = unicode_lower(path_title(a));
    std::string lb = unicode_lower(path_title(b));
    if (la != lb) return la < lb;
    return native_paths_less_by_components(a, b);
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
      // The loop must run to the end: stopping at the first match would judge a mount point by a
      // record that a later mount covers.
      if (paths_equal(mount.mount_point, root)) found = &mount;
    }
    if (found != nullptr && native_is_network_volume(found->file_system_type, found->source)) network.push_back(root);
  }
  return network;
}

std::vector<std::filesystem::path> native_macos_mounted_volume_roots(const std::filesystem::path& volumes_folder) {
  (void)volumes_folder;
  return native_volume_roots_from_mounts(platform::current_mounts(), platform::current_user_name());
}

std::vector<std::filesystem::path> native_macos_network_volume_roots(const std::vector<std::filesystem::path>& roots) {
  return native_network_volume_roots_from_mounts(roots, platform::current_mounts());
}

void NativeVolumeRootsState::refresh_this_pc_volume_roots() {
  // Without a provider the previous list stays as it is, rather than being emptied.
  if (this_pc_root_provider) this_pc_volume_roots = native_volume_roots_from_candidates(this_pc_root_provider());
}

void NativeVolumeRootsState::refresh_network_volume_roots() {
  if (!network_root_provider && !gio_network.reader) return;
  std::vector<std::filesystem::path> table;
  // With only a GIO reader set, the table stays empty and the merge works from GIO's roots alone.
  if (network_root_provider) table = native_volume_roots_from_candidates(network_root_provider());
  network_volume_roots = native_merge_network_roots(std::move(table), gio_network.roots);
}

}  // namespace quillmere::native
