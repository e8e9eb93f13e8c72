/*
 * Checks how mount table text is parsed, which mounts count as a user's volumes, and whether a
 * watch keeps up with the live table. The first two tests use a fixed table and need nothing from
 * the system. The last one forks, mounts and unmounts a tmpfs in the child's own namespace, and
 * passes the result back as an exit status that the parent turns into a pass, a skip or a failure.
 */
#include "platform/mount_table.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

// Ten records and one broken line. The records have none, one or two optional fields before the
// lone dash, so the type and source must be found from the dash and not by a fixed position.
constexpr std::string_view kMountinfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:26 / /proc rw - proc proc rw\n"
    "41 22 8:17 / /media/ann/USB\\040Stick rw,nosuid shared:9 - vfat /dev/sdb1 rw\n"
    "42 22 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
    "43 22 0:51 / /home/ann/remote rw - fuse.sshfs ann@host: rw\n"
    "44 22 0:52 / /run/media/ann/Disk rw - ext4 /dev/sdc1 rw\n"
    "garbage line\n"
    "45 22 0:53 / /srv/cifs rw shared:3 master:2 - cifs //host/share rw\n"
    "46 22 8:33 / /media/bob/Other rw - vfat /dev/sdd1 rw\n"
    "47 22 8:34 / /media/cdrom0 rw - iso9660 /dev/sr0 ro\n"
    "48 22 8:35 / /media/ann rw - ext4 /dev/sde1 rw\n";

TEST(MountTable, ParsesFieldsAndEscapes) {
  std::vector<MountRecord> mounts = parse_mountinfo(kMountinfo);
  ASSERT_EQ(mounts.size(), 10u);
  EXPECT_EQ(mounts[2].mount_point, "/media/ann/USB Stick");
  EXPECT_EQ(mounts[2].file_system_type, "vfat");
  EXPECT_EQ(mounts[2].source, "/dev/sdb1");
  // The cifs record comes after the broken line and has two optional fields; index 6 shows that
  // the broken line takes no place in the result.
  EXPECT_EQ(mounts[6].source, "//host/share");
}

TEST(MountTable, UserVolumesAreRemovableAndNetworkMounts) {
  std::vector<std::filesystem::path> points;
  for (const MountRecord& mount : user_volume_mounts(parse_mountinfo(kMountinfo), "ann")) {
    points.push_back(mount.mount_point);
  }
  // Another user's disks and mounts beside the users' folders are not ann's volumes.
  EXPECT_EQ(points, (std::vector<std::filesystem::path>{"/media/ann/USB Stick", "/mnt/share", "/home/ann/remote",
                                                        "/run/media/ann/Disk", "/srv/cifs"}));
  points.clear();
  // Without a user name the two disks under ann's folders drop out, while the three network mounts
  // stay.
  for (const MountRecord& mount : user_volume_mounts(parse_mountinfo(kMountinfo), ""))
    points.push_back(mount.mount_point);
  EXPECT_EQ(points, (std::vector<std::filesystem::path>{"/mnt/share", "/home/ann/remote", "/srv/cifs"}));
  EXPECT_TRUE(is_network_file_system_type("nfs4"));
  EXPECT_FALSE(is_network_file_system_type("ext4"));
}

TEST(MountTableWatch, AgreesWithTheTableAndSeesMountsComeAndGo) {
  MountTableWatch shared;
  const auto points_of = [](const std::vector<MountRecord>& mounts) {
    std::vector<std::filesystem::path> points;
    for (const MountRecord& mount : mounts) points.push_back(mount.mount_point);
    return points;
  };
  EXPECT_EQ(points_of(shared.mounts()), points_of(current_mounts()));
  EXPECT_EQ(points_of(shared.mounts()), points_of(current_mounts()));

  // Mounting needs a mount namespace of our own, made in a child process so
  // that nothing else sees the mount; without the right to make one the
  // rest is skipped.
  testing::TempFolder temp;
  // The mount table holds resolved paths, so a path through a symlink would never compare equal.
  const std::filesystem::path point = std::filesystem::canonical(temp.path());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on every path, so it does not run the destructor of the
  // temporary folder, which the parent still uses.
  if (child == 0) {
    // A new namespace can still share mount events with the old one; making the whole tree private
    // keeps the tmpfs from spreading back. Status 77 stands for a skip.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(77);
    MountTableWatch watch;
    const auto mounted = [&] {
      const auto mounts = watch.mounts();
      return std::any_of(mounts.begin(), mounts.end(), [&](const MountRecord& m) { return m.mount_point == point; });
    };
    // This also gives the watch an answer from before the mount, so a list kept unchanged would
    // show up as status 2.
    if (mounted()) ::_exit(1);
    if (::mount("quillmere", point.c_str(), "tmpfs", 0, nullptr) != 0) ::_exit(77);
    if (!mounted()) ::_exit(2);
    // Status 3 means that the unmount call failed, which says nothing about the watch.
    if (::umount(point.c_str()) != 0) ::_exit(3);
    ::_exit(mounted() ? 4 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status to read.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no right to make a mount namespace";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: seen before the mount, 2: mount not seen, 4: unmount not seen";
}

}  // namespace
}  // namespace quillmere::platform
