// A folder that holds a mount point (a USB stick mounted inside it, a bind
// mount of another folder): removing or moving the folder must never reach
// into the mounted volume. A copy goes across it, as cp -a does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/file_fixtures.h"
#include "operations/execution/execute_operation.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::ScopedMount;
using testing::ScopedTmpfs;
using testing::TempFolder;
using testing::tree_checksums;
using testing::write_file;

const CancelFlag never_cancelled{false};

// folder/ with its own files and, at folder/mounted, `mounted`'s content.
struct FolderWithAMount {
  enum class Kind { BindOfTheSameVolume, Tmpfs };

  FolderWithAMount(const fs::path& temp, Kind kind)
      : folder(temp / "folder"), mount_point(folder / "sub" / "mounted"), volume([&] {
          write_file(temp / "folder" / "own.txt", "own");
          write_file(temp / "elsewhere" / "precious.txt", "on the mounted volume");
          fs::create_directories(temp / "folder" / "sub" / "mounted");
          return kind == Kind::Tmpfs ? ScopedMount::tmpfs(temp / "folder" / "sub" / "mounted")
                                     : ScopedMount::bind(temp / "elsewhere", temp / "folder" / "sub" / "mounted");
        }()) {
    if (volume.mounted() && kind == Kind::Tmpfs) write_file(mount_point / "precious.txt", "on the mounted volume");
  }

  fs::path folder;
  fs::path mount_point;
  ScopedMount volume;
};

void expect_refused(const Result<FileOperationOutcome>& outcome, const fs::path& mount_point) {
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(outcome.error().message(), "folder contains a mounted volume: " + mount_point.string());
}

TEST(MountedVolumes, DeleteAndMovesRefuseAFolderHoldingAMountBeforeTouchingAnything) {
  for (auto kind : {FolderWithAMount::Kind::BindOfTheSameVolume, FolderWithAMount::Kind::Tmpfs}) {
    SCOPED_TRACE(kind == FolderWithAMount::Kind::Tmpfs ? "tmpfs" : "bind mount");
    TempFolder temp;
    ScopedTmpfs other("16m");
    FolderWithAMount scene(temp.path(), kind);
    if (!scene.volume.mounted()) GTEST_SKIP() << scene.volume.skip_reason();
    QUILLMERE_REQUIRE_TMPFS(other);
    const auto before = tree_checksums(scene.folder);
    ASSERT_EQ(before.at("sub/mounted/precious.txt").substr(0, 2), "f:");

    expect_refused(execute_operation({scene.folder, scene.folder, FileOperationKind::Delete}, never_cancelled),
                   scene.mount_point);
    // Onto another volume a move is a copy and a removal: the copy's plan
    // refuses the folder before anything is copied.
    expect_refused(execute_operation({scene.folder, other / "folder", FileOperationKind::Move}, never_cancelled),
                   scene.mount_point);
    EXPECT_TRUE(fs::is_empty(other.path()));
    EXPECT_EQ(tree_checksums(scene.folder), before);
  }
}

// Replaced through the inline rename or undo (no trash folder), the old item
// is deleted: one holding a mount fails that deletion instead of emptying the
// mounted volume, and says so.
TEST(MountedVolumes, ReplacedFolderHoldingAMountIsNotEmptied) {
  TempFolder temp;
  FolderWithAMount scene(temp.path(), FolderWithAMount::Kind::BindOfTheSameVolume);
  if (!scene.volume.mounted()) GTEST_SKIP() << scene.volume.skip_reason();
  const fs::path set_aside = temp / ".folder.zqm-replace-1";
  // The mount travels with the set-aside folder; it is undone there before
  // the fixture goes.
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } moved_mount{set_aside / "sub" / "mounted"};
  write_file(temp / "new" / "fresh.txt", "new");
  auto outcome = execute_operation({temp / "new", scene.folder, FileOperationKind::CopyReplacing}, never_cancelled);
  expect_refused(outcome, set_aside / "sub" / "mounted");
  EXPECT_EQ(testing::read_file(set_aside / "sub" / "mounted" / "precious.txt"), "on the mounted volume");
  EXPECT_EQ(testing::read_file(temp / "elsewhere" / "precious.txt"), "on the mounted volume");
  EXPECT_EQ(testing::read_file(set_aside / "own.txt"), "own");
  EXPECT_EQ(testing::read_file(scene.folder / "fresh.txt"), "new");
}

// A copy goes into the mounted volume and copies what it holds.
TEST(MountedVolumes, CopyGoesAcrossTheMount) {
  TempFolder temp;
  FolderWithAMount scene(temp.path(), FolderWithAMount::Kind::Tmpfs);
  if (!scene.volume.mounted()) GTEST_SKIP() << scene.volume.skip_reason();
  ASSERT_TRUE(execute_operation({scene.folder, temp / "copy", FileOperationKind::Copy}, never_cancelled));
  EXPECT_EQ(tree_checksums(temp / "copy"), tree_checksums(scene.folder));
  EXPECT_EQ(names_in(temp / "copy" / "sub" / "mounted"), std::vector<std::string>{"precious.txt"});
}

}  // namespace
}  // namespace quillmere
