// A replaced item goes to the Trash. When the Trash cannot take it, it must
// not be deleted in its place with success reported: the replacement fails
// and the old item comes back under its name.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/support/file_fixtures.h"
#include "core/support/processes.h"
#include "operations/execution/execute_operation.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::ScopedTmpfs;
using testing::TempFolder;
using testing::tree_checksums;
using testing::write_file;

const CancelFlag never_cancelled{false};

void expect_trash_refusal(const Result<FileOperationOutcome>& outcome) {
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message().rfind("could not move the replaced item to the Trash: ", 0), 0u)
      << outcome.error().message();
  EXPECT_EQ(outcome.error().message().find("remains at"), std::string::npos) << outcome.error().message();
}

// A trash folder the user may not write to, with its "files" and "info"
// and without them (permissions bind only an ordinary user, so that part
// runs as one): the error names the folder, never a missing volume trash.
TEST(ReplacedItemTrash, ReadOnlyTrashFolderFailsTheReplacementAndKeepsTheOldItem) {
  auto replace_all_kinds = [](const fs::path& temp) {
    for (const char* trash : {"trash", "bare-trash"}) {
      for (auto kind : {FileOperationKind::CopyReplacing, FileOperationKind::MoveReplacing}) {
        SCOPED_TRACE(std::string(trash) + " " + std::to_string(static_cast<int>(kind)));
        auto outcome = execute_file_operation_with_outcome({temp / "new" / "report", temp / "here" / "report", kind},
                                                           temp / trash, never_cancelled, {});
        expect_trash_refusal(outcome);
        EXPECT_EQ(outcome.error().message(), "could not move the replaced item to the Trash: the Trash folder “" +
                                                 (temp / trash).string() + "” cannot be written");
      }
    }
  };
  if (testing::is_unprivileged_part()) return replace_all_kinds(testing::unprivileged_part_folder());

  TempFolder temp;
  write_file(temp / "new" / "report" / "page.txt", "new");
  write_file(temp / "here" / "report" / "page.txt", "the only copy of the old report");
  fs::create_directories(temp / "trash" / "files");
  fs::create_directories(temp / "trash" / "info");
  fs::create_directories(temp / "bare-trash");
  const auto old = tree_checksums(temp / "here" / "report");
  const auto fresh = tree_checksums(temp / "new" / "report");
  for (const char* folder : {"trash/files", "trash/info", "trash", "bare-trash"})
    ASSERT_EQ(::chmod((temp / folder).c_str(), 0555), 0);
  const int status = testing::run_unprivileged_part(temp.path(), replace_all_kinds);
  if (status < 0) GTEST_SKIP() << "setpriv is not installed";
  EXPECT_EQ(status, 0) << "the unprivileged part failed";
  EXPECT_EQ(tree_checksums(temp / "here" / "report"), old);
  EXPECT_EQ(tree_checksums(temp / "new" / "report"), fresh);  // a refused move leaves its source
  EXPECT_EQ(names_in(temp / "here"), std::vector<std::string>{"report"});
  EXPECT_TRUE(fs::is_empty(temp / "trash" / "files"));
  EXPECT_TRUE(fs::is_empty(temp / "trash" / "info"));
  EXPECT_TRUE(fs::is_empty(temp / "bare-trash"));
}

// Replaced on a volume whose own trash folder cannot be made (".Trash-<uid>"
// is a file there) while the given Trash lies on another volume.
TEST(ReplacedItemTrash, VolumeWithoutATrashFolderFailsTheReplacementAndKeepsTheOldItem) {
  TempFolder home;
  ScopedTmpfs volume("4m");
  QUILLMERE_REQUIRE_TMPFS(volume);
  write_file(home / "new.txt", "new");
  write_file(volume / "old.txt", "the only copy");
  const std::string own_trash = ".Trash-" + std::to_string(::getuid());
  write_file(volume / own_trash, "");
  for (auto kind : {FileOperationKind::CopyReplacing, FileOperationKind::MoveReplacing}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto outcome = execute_file_operation_with_outcome({home / "new.txt", volume / "old.txt", kind}, home / "Trash",
                                                       never_cancelled, {});
    expect_trash_refusal(outcome);
    EXPECT_EQ(outcome.error().message(),
              "could not move the replaced item to the Trash: its volume has no trash folder");
    EXPECT_EQ(testing::read_file(volume / "old.txt"), "the only copy");
    EXPECT_EQ(testing::read_file(home / "new.txt"), "new");
    EXPECT_EQ(names_in(volume.path()), (std::vector<std::string>{own_trash, "old.txt"}));
  }
}

// Where no trash folder is given (the inline rename, undo), the replaced
// item is deleted, as before.
TEST(ReplacedItemTrash, WithoutATrashFolderTheReplacedItemIsDeleted) {
  TempFolder temp;
  write_file(temp / "new.txt", "new");
  write_file(temp / "old.txt", "old");
  ASSERT_TRUE(
      execute_operation({temp / "new.txt", temp / "old.txt", FileOperationKind::MoveReplacing}, never_cancelled));
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"old.txt"});
  EXPECT_EQ(testing::read_file(temp / "old.txt"), "new");
}

}  // namespace
}  // namespace quillmere
