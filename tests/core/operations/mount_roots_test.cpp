// A volume's or a server's top folder is a connection, not an item: every
// planner that takes items away (the Trash, a deletion, a cut's paste, a
// rename) and the engine beneath them refuse it by name, and nothing on the
// volume is touched. Items inside it are trashed as anywhere.

#include "operations/mount_roots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clipboard/payload.h"
#include "core/support/file_fixtures.h"
#include "operations/delete_plan.h"
#include "operations/execution/execute_operation.h"
#include "operations/paste_plan.h"
#include "operations/trash_plan.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::ScopedMount;
using testing::TempFolder;
using testing::tree_checksums;
using testing::write_file;

const CancelFlag never_cancelled{false};

template <class T>
void expect_refused(const Result<T>& result, const fs::path& root) {
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(result.error().message(),
            "“" + root.string() + "” is a connected volume or server, not an item: eject or disconnect it instead");
}

TEST(MountRoots, EveryPlannerAndTheEngineRefuseAVolumesTopFolderAndTouchNothing) {
  for (const bool bind : {false, true}) {
    SCOPED_TRACE(bind ? "bind mount" : "tmpfs");
    TempFolder temp;
    write_file(temp / "elsewhere" / "kept.txt", "bound");
    fs::create_directories(temp / "volume");
    fs::create_directories(temp / "dest");
    ScopedMount mount = bind ? ScopedMount::bind(temp / "elsewhere", temp / "volume")
                             : ScopedMount::tmpfs(temp / "volume");
    if (!mount.mounted()) GTEST_SKIP() << mount.skip_reason();
    const fs::path root = temp / "volume";
    write_file(root / "a.txt", "alpha");
    write_file(root / "sub" / "b.txt", "beta");
    const auto before = tree_checksums(root);
    const fs::path trash = temp / "home" / "Trash";
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");

    ASSERT_EQ(first_mount_root(std::vector<fs::path>{root / "a.txt", root}), root);
    expect_refused(TrashPlan::for_trash_dir(std::vector<fs::path>{root / "a.txt", root}, trash), root);
    expect_refused(permanent_delete_operations(std::vector<fs::path>{root}), root);
    const ClipboardPayload cut{ClipboardPayload::finder_paths({root}), DropEffect::Move};
    expect_refused(PastePlan::for_destination_avoiding(cut, temp / "dest", {}), root);
    // A copy of what a volume holds takes nothing away.
    const ClipboardPayload copied{ClipboardPayload::finder_paths({root}), DropEffect::Copy};
    EXPECT_TRUE(PastePlan::for_destination_avoiding(copied, temp / "dest", {}));

    // Below the planners: whatever made the operation (an undo, a redo, a
    // rename, a drop), the engine refuses it too.
    write_file(temp / "new", "new");
    const std::vector<FileOperation> operations = {
        {root, trash / "files" / "volume", FileOperationKind::Trash},
        {root, root, FileOperationKind::Delete},
        {root, temp / "dest" / "volume", FileOperationKind::Move},
        {root, temp / "renamed", FileOperationKind::Move},
        {root, temp / "dest" / "volume", FileOperationKind::MoveReplacing},
        {temp / "new", root, FileOperationKind::MoveReplacing},
        {temp / "new", root, FileOperationKind::CopyReplacing},
    };
    for (const FileOperation& operation : operations) {
      SCOPED_TRACE(operation.destination.string() + " " + std::to_string(static_cast<int>(operation.kind)));
      expect_refused(execute_file_operation_with_outcome(operation, trash, never_cancelled, {}), root);
    }
    EXPECT_EQ(tree_checksums(root), before);
    EXPECT_TRUE(fs::is_empty(temp / "dest"));
    EXPECT_TRUE(fs::is_empty(trash / "files"));
    EXPECT_TRUE(fs::is_empty(trash / "info"));

    // An item inside the volume is an item: it goes to the Trash, and a
    // link to the volume is only a link.
    fs::create_directory_symlink(root, temp / "link");
    auto plan = TrashPlan::for_trash_dir(std::vector<fs::path>{root / "a.txt", temp / "link"}, trash);
    ASSERT_TRUE(plan) << plan.error().message();
    for (const FileOperation& operation : plan->operations) {
      auto trashed = execute_file_operation_with_outcome(operation, trash, never_cancelled, {});
      ASSERT_TRUE(trashed) << trashed.error().message();
    }
    EXPECT_FALSE(fs::exists(root / "a.txt"));
    EXPECT_TRUE(fs::exists(root / "sub" / "b.txt"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "link")));
  }
}

// The machine's own mounts are refused without any set-up: "/" and /proc
// (only planned here, never run).
TEST(MountRoots, TheSystemsOwnMountsAreRefused) {
  for (const fs::path& root : {fs::path("/"), fs::path("/proc")}) {
    SCOPED_TRACE(root.string());
    expect_refused(permanent_delete_operations(std::vector<fs::path>{root}), root);
    expect_refused(TrashPlan::for_trash_dir(std::vector<fs::path>{root}, "/nonexistent/Trash"), root);
  }
}

}  // namespace
}  // namespace quillmere
