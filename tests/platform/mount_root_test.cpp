#include "platform/mount_root.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/support/file_fixtures.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedTmpfs;
using testing::TempFolder;
using testing::write_file;

TEST(MountRoot, AMountsTopFolderIsOneAndWhatLiesInOrLinksToItIsNot) {
  TempFolder temp;
  write_file(temp / "file.txt", "x");
  fs::create_directory_symlink("/proc", temp / "to-proc");
  EXPECT_EQ(is_mount_root("/"), true);
  EXPECT_EQ(is_mount_root("/proc"), true);
  EXPECT_EQ(is_mount_root("/proc/self/"), false);
  EXPECT_EQ(is_mount_root(temp.path()), false);
  EXPECT_EQ(is_mount_root(temp / "file.txt"), false);
  EXPECT_EQ(is_mount_root(temp / "to-proc"), false);
  EXPECT_EQ(is_mount_root(temp / "missing"), sys_fail(ENOENT));
}

// gvfs mounts one FUSE folder for every share, each a folder in it: such a
// folder is a share's top, a folder deeper in it or a file beside it is not.
// A tmpfs stands in for the FUSE folder through the mount table's seam.
TEST(MountRoot, AFolderDirectlyInGvfssFuseFolderIsAShare) {
  ScopedTmpfs fuse("1m");
  QUILLMERE_REQUIRE_TMPFS(fuse);
  fs::create_directories(fuse / "dav:host=127.0.0.1,port=8080,ssl=false" / "docs");
  write_file(fuse / "stray.txt", "x");
  const auto as = [&](std::string type) {
    return [&fuse, type] { return std::vector<MountRecord>{{fuse.path(), type, "gvfsd-fuse"}}; };
  };
  const fs::path share = fuse / "dav:host=127.0.0.1,port=8080,ssl=false";
  EXPECT_EQ(is_mount_root(share, as("fuse.gvfsd-fuse")), true);
  EXPECT_EQ(is_mount_root(fuse.path(), as("fuse.gvfsd-fuse")), true);
  EXPECT_EQ(is_mount_root(share / "docs", as("fuse.gvfsd-fuse")), false);
  EXPECT_EQ(is_mount_root(fuse / "stray.txt", as("fuse.gvfsd-fuse")), false);
  // Any other file system's folders are items of it.
  EXPECT_EQ(is_mount_root(share, as("fuse.sshfs")), false);
  EXPECT_EQ(is_mount_root(share, as("tmpfs")), false);
}

}  // namespace
}  // namespace quillmere::platform
