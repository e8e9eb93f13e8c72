#include "platform/gio_mounts.h"

#include <gio/gio.h>

#include <string>

namespace quillmere::platform {

std::vector<MountRecord> gio_network_mounts() {
  std::vector<MountRecord> records;
  GVolumeMonitor* monitor = g_volume_monitor_get();
  if (monitor == nullptr) return records;
  GList* mounts = g_volume_monitor_get_mounts(monitor);
  for (GList* item = mounts; item != nullptr; item = item->next) {
    GMount* mount = G_MOUNT(item->data);
    GFile* root = g_mount_get_root(mount);
    if (root != nullptr && !g_file_has_uri_scheme(root, "file")) {
      char* folder = g_file_get_path(root);
      char* uri = g_file_get_uri(root);
      if (folder != nullptr && uri != nullptr) records.push_back(MountRecord{folder, "gvfs", uri});
      g_free(folder);
      g_free(uri);
    }
    if (root != nullptr) g_object_unref(root);
  }
  g_list_free_full(mounts, g_object_unref);
  g_object_unref(monitor);
  return records;
}

}  // namespace quillmere::platform
