// A folder that holds a mount point (a USB stick mounted inside it, a bind
// mount of another folder): removing or moving the folder must never reach
// into the mounted volume. A copy goes across it, as cp -a does.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/support/file_fixtures.h"
#include "operations/execution/execute_operation.h"
#include "operations/execution/replace_destination.h"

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
// is deleted: one holding a mount is refused before anything is set aside or
// copied, and one that gains a mount while the new item is made comes back
// under its name with the new item taken out again.
TEST(MountedVolumes, ReplacedFolderHoldingAMountIsRefusedAndKept) {
  for (auto kind : {FileOperationKind::CopyReplacing, FileOperationKind::MoveReplacing}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TempFolder temp;
    FolderWithAMount scene(temp.path(), FolderWithAMount::Kind::BindOfTheSameVolume);
    if (!scene.volume.mounted()) GTEST_SKIP() << scene.volume.skip_reason();
    write_file(temp / "new" / "fresh.txt", "new");
    const auto before = tree_checksums(scene.folder);
    expect_refused(execute_operation({temp / "new", scene.folder, kind}, never_cancelled), scene.mount_point);
    EXPECT_EQ(tree_checksums(scene.folder), before);
    EXPECT_EQ(testing::read_file(temp / "elsewhere" / "precious.txt"), "on the mounted volume");
    EXPECT_EQ(testing::read_file(temp / "new" / "fresh.txt"), "new");
    EXPECT_EQ(names_in(temp.path()), (std::vector<std::string>{"elsewhere", "folder", "new"}));
  }
}

TEST(MountedVolumes, FolderGainingAMountWhileReplacedComesBack) {
  TempFolder temp;
  write_file(temp / "old" / "own.txt", "the only copy");
  fs::create_directories(temp / "old" / "sub");
  const auto before = tree_checksums(temp / "old");
  std::optional<ScopedMount> mount;
  bool undone = false;
  auto result = replace_destination(
      temp / "old", std::nullopt,
      [&]() -> Status {
        write_file(temp / "old" / "fresh.txt", "new");
        mount.emplace(ScopedMount::tmpfs(testing::hidden_item_of(temp / "old", ".zqm-replace-") / "sub"));
        return {};
      },
      [&]() -> Status {
        undone = true;
        fs::remove_all(temp / "old");
        return {};
      });
  if (!mount->mounted()) GTEST_SKIP() << mount->skip_reason();
  // The mount travelled back with its folder.
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } moved_mount{temp / "old" / "sub"};
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(result.error().message(), "folder contains a mounted volume: " + (temp / "old" / "sub").string());
  EXPECT_TRUE(undone);
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"old"});
  EXPECT_EQ(tree_checksums(temp / "old"), before);
}

// A folder that is itself a mount point is a volume, not an item: it is
// neither renamed, replaced nor removed, and its deletion no longer empties
// the volume; the error names it, since the operation's own item may be
// another (the source of a replace).
TEST(MountedVolumes, AMountPointIsRefusedByNameAndKeepsItsVolume) {
  TempFolder temp;
  write_file(temp / "new" / "fresh.txt", "new");
  fs::create_directories(temp / "place" / "mounted");
  ScopedMount volume = ScopedMount::tmpfs(temp / "place" / "mounted");
  if (!volume.mounted()) GTEST_SKIP() << volume.skip_reason();
  write_file(temp / "place" / "mounted" / "data.txt", "on the volume");
  struct Case {
    FileOperation operation;
    std::optional<fs::path> trash;
  };
  const Case cases[] = {
      {{temp / "new", temp / "place" / "mounted", FileOperationKind::CopyReplacing}, temp / "Trash"},
      {{temp / "new", temp / "place" / "mounted", FileOperationKind::MoveReplacing}, std::nullopt},
      {{temp / "place" / "mounted", temp / "moved", FileOperationKind::Move}, std::nullopt},
      {{temp / "place" / "mounted", {}, FileOperationKind::Delete}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.operation.kind));
    auto outcome = execute_operation_with_progress(c.operation, c.trash, never_cancelled, {});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind(), ErrorKind::InvalidInput);
    EXPECT_EQ(outcome.error().message(), "“" + (temp / "place" / "mounted").string() +
                                             "” is a connected volume or server, not an item: eject or disconnect "
                                             "it instead");
    EXPECT_EQ(names_in(temp / "place"), std::vector<std::string>{"mounted"});
    EXPECT_EQ(testing::read_file(temp / "place" / "mounted" / "data.txt"), "on the volume");
  }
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
