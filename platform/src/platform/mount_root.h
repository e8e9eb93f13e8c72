#pragma once
// Whether a path names the top folder of a mount: what the user knows as a
// volume or a connection to a server, never as an item of a folder. Moving,
// trashing, deleting or renaming one would act on everything the volume or
// the server holds.

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/mount_table.h"
#include "platform/system_result.h"

namespace quillmere::platform {

// The type gvfs's FUSE folder is mounted with: one mount for every share GIO
// connects, each share a folder directly inside it.
inline constexpr std::string_view gvfs_fuse_file_system_type = "fuse.gvfsd-fuse";

// True for the root of a mounted file system (a volume's mount point, a bind
// mount, an automount point, "/") and for a share's folder directly inside
// gvfs's FUSE folder. A symbolic link never is: it is an item of its folder,
// whatever it points to. One statx of the entry (the kernel's mount-root
// attribute); for a folder, one of its parent; the mount table, from
// `mounts`, only when that parent is itself a mount's root.
SysResult<bool> is_mount_root(const std::filesystem::path& path,
                              const std::function<std::vector<MountRecord>()>& mounts);

// The same with this process's mount table (watched_current_mounts).
SysResult<bool> is_mount_root(const std::filesystem::path& path);

}  // namespace quillmere::platform
