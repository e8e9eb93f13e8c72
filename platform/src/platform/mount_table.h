#pragma once
// The mounted file systems, from /proc/self/mountinfo: where each is mounted,
// its file-system type and what it was mounted from.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::platform {

struct MountRecord {
  std::filesystem::path mount_point;
  std::string file_system_type;  // "ext4", "nfs4", "fuse.sshfs", ...
  std::string source;            // "/dev/sdb1", "server:/export", "//host/share"
  // Of a share GIO mounted only (the mount table has none of these): its name
  // as the desktop shows it ("Documents on nas"), and its size and free space
  // where the share's backend tells them.
  std::string display_name{};
  std::optional<std::uint64_t> total_bytes{};
  std::optional<std::uint64_t> free_bytes{};
  bool operator==(const MountRecord&) const = default;
};

// One record per line of a mountinfo text; malformed lines are skipped.
// Octal escapes (\040 for a space) in the paths are decoded.
std::vector<MountRecord> parse_mountinfo(std::string_view text);

// The records of this process's mount namespace; empty when unreadable.
std::vector<MountRecord> current_mounts();

// The mount table for callers that want it many times a second: it is read
// again only when the kernel has reported a mount or unmount since the last
// read (a descriptor of /proc/self/mountinfo kept open and polled for
// POLLPRI, which costs no reading). Without that descriptor every call reads
// the table. Safe to share between threads.
class MountTableWatch {
 public:
  MountTableWatch();
  ~MountTableWatch();
  MountTableWatch(const MountTableWatch&) = delete;
  MountTableWatch& operator=(const MountTableWatch&) = delete;

  std::vector<MountRecord> mounts();

 private:
  std::mutex mutex_;
  int descriptor_ = -1;
  bool read_once_ = false;
  std::vector<MountRecord> mounts_;
};

// current_mounts through one watch shared by the whole process.
std::vector<MountRecord> watched_current_mounts();

// nfs, nfs4, cifs, smb3, smbfs, fuse.sshfs, 9p, afs, ceph, davfs, fuse.davfs2, fuse.rclone.
bool is_network_file_system_type(std::string_view type);

// The mounts a user sees as volumes: mount points under /media/<user>,
// /run/media/<user> (where the desktop mounts removable disks) and /mnt, and
// every network mount. "/" is the system volume and is never listed here.
std::vector<MountRecord> user_volume_mounts(const std::vector<MountRecord>& mounts, std::string_view user);

// The mount points of every mount that can hold a user's files, in the
// table's order without repeats: the kernel's own file systems (proc,
// sysfs, cgroup, devpts, …), automount points and read-only images
// (squashfs) are left out. The desktop's Trash lists the trashes there.
std::vector<std::filesystem::path> local_volume_tops(const std::vector<MountRecord>& mounts);

// The name of the real user (the password database, else $USER); empty when
// neither knows it.
std::string current_user_name();

}  // namespace quillmere::platform
