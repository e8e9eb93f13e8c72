#include "platform/mount_root.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace quillmere::platform {

namespace {

struct Entry {
  dev_t device = 0;
  std::uint64_t mount_id = 0;  // 0 where the kernel does not say
  mode_t mode = 0;
  bool root_known = false;  // the kernel tells the mount-root attribute
  bool mount_root = false;
};

SysResult<Entry> entry_status(const char* path, int flags) {
  struct statx info {};
  if (::statx(AT_FDCWD, path, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_MNT_ID, &info) != 0) {
    return sys_fail(errno);
  }
  Entry entry;
  entry.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  if ((info.stx_mask & STATX_MNT_ID) != 0) entry.mount_id = info.stx_mnt_id;
  entry.mode = info.stx_mode;
  entry.root_known = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
  entry.mount_root = entry.root_known && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  // An automount point not yet mounted is a mount all the same.
  if ((info.stx_attributes_mask & STATX_ATTR_AUTOMOUNT) != 0 && (info.stx_attributes & STATX_ATTR_AUTOMOUNT) != 0) {
    entry.mount_root = entry.root_known = true;
  }
  return entry;
}

bool same_mount(const Entry& a, const Entry& b) {
  return a.device == b.device && (a.mount_id == 0 || b.mount_id == 0 || a.mount_id == b.mount_id);
}

// A folder's parent as the kernel walks it: "folder/.." leaves a mount for
// the folder it is mounted on, whatever links the path went through.
SysResult<Entry> parent_of_folder(const std::filesystem::path& folder) {
  return entry_status((folder / "..").c_str(), 0);
}

}  // namespace

SysResult<bool> is_mount_root(const std::filesystem::path& path,
                              const std::function<std::vector<MountRecord>()>& mounts) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  if (path.empty()) return sys_fail(ENOENT);
  auto entry = entry_status(path.c_str(), AT_SYMLINK_NOFOLLOW);
  if (!entry) return sys_fail(entry.error());
  if (S_ISLNK(entry->mode)) return false;
  if (entry->mount_root) return true;
  if (!S_ISDIR(entry->mode)) return false;
  auto parent = parent_of_folder(path);
  if (!parent) return sys_fail(parent.error());
  // A kernel without the attribute: a folder on another mount than its parent.
  if (!entry->root_known && !same_mount(*entry, *parent)) return true;
  // A share of gvfs: a folder whose parent is the root of gvfs's FUSE mount.
  if (!parent->mount_root || !mounts) return false;
  for (const MountRecord& record : mounts()) {
    if (record.file_system_type != gvfs_fuse_file_system_type) continue;
    auto fuse_root = entry_status(record.mount_point.c_str(), 0);
    if (fuse_root && same_mount(*fuse_root, *parent)) return true;
  }
  return false;
}

SysResult<bool> is_mount_root(const std::filesystem::path& path) { return is_mount_root(path, watched_current_mounts); }

}  // namespace quillmere::platform
