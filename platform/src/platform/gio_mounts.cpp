/*
 * Collects the mounts GIO knows of and turns the non-local ones into MountRecords. Each call
 * fetches the monitor's list, skips every mount that lacks a folder path or a URI, and lets a
 * helper add sizes before the record is stored. The GIO objects and strings obtained on the way
 * are released again within the same call.
 */
#include "platform/gio_mounts.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace quillmere::platform {

namespace {

// The share's size and free space from GIO's file-system information; a
// backend that does not know them (WebDAV mostly) leaves them out, or says 0.
void read_file_system_size(GFile* root, MountRecord& record) {
  GFileInfo* info = g_file_query_filesystem_info(
      root, G_FILE_ATTRIBUTE_FILESYSTEM_SIZE "," G_FILE_ATTRIBUTE_FILESYSTEM_FREE, nullptr, nullptr);
  // A failed query leaves both sizes unset, and the share is still listed.
  if (info == nullptr) return;
  if (g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_FILESYSTEM_SIZE)) {
    const std::uint64_t total = g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_FILESYSTEM_SIZE);
    if (total > 0) {
      record.total_bytes = total;
      if (g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_FILESYSTEM_FREE)) {
        // Free space is capped at the total, so a backend reporting 100 total and 120 free is
        // recorded as 100 free.
        record.free_bytes =
            std::min(total, g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_FILESYSTEM_FREE));
      }
    }
  }
  g_object_unref(info);
}

}  // namespace

std::vector<MountRecord> gio_network_mounts() {
  std::vector<MountRecord> records;
  GVolumeMonitor* monitor = g_volume_monitor_get();
  if (monitor == nullptr) return records;
  GList* mounts = g_volume_monitor_get_mounts(monitor);
  for (GList* item = mounts; item != nullptr; item = item->next) {
    GMount* mount = G_MOUNT(item->data);
    GFile* root = g_mount_get_root(mount);
    // Roots with a "file" scheme are ordinary local mounts, which the mount table already holds.
    if (root != nullptr && !g_file_has_uri_scheme(root, "file")) {
      char* folder = g_file_get_path(root);
      char* uri = g_file_get_uri(root);
      if (folder != nullptr && uri != nullptr) {
        MountRecord record{folder, "gvfs", uri};
        char* name = g_mount_get_name(mount);
        if (name != nullptr) record.display_name = name;
        g_free(name);
        read_file_system_size(root, record);
        records.push_back(std::move(record));
      }
      g_free(folder);
      g_free(uri);
    }
    if (root != nullptr) g_object_unref(root);
  }
  // The list came with a reference on each mount, so both the references and the list are dropped
  // here.
  g_list_free_full(mounts, g_object_unref);
  g_object_unref(monitor);
  return records;
}

}  // namespace quillmere::platform
