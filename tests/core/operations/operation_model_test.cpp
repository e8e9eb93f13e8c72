/*
 * Exercises the data side of file operations without running one: the percentage a progress report
 * gives, the states of queued work, the names planned for items going into or out of the trash,
 * and the resolving of paths. The progress and queue tests work on values in memory with made-up
 * paths, while the rest build real entries in a temporary folder, because their answers depend on
 * what is on disk. Plans are compared whole, so source, destination, kind and order count.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/support/temp_folder.h"
#include "operations/entry_paths.h"
#include "operations/file_operation_queue.h"
#include "operations/trash_plan.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

TEST(ProgressPercent, BytesFirstThenItemsCappedAt100) {
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t total_items, completed_items, total_bytes, completed_bytes, expected;
  };
  // Bytes win when a byte total is known: 4 of 4 items but 50 of 200 bytes gives 25, not 100. With
  // a byte total of 0 the items decide, and 2 of 3 gives 66, the fraction dropped. Two zero totals
  // give 0 instead of a division by zero, and 5 of 1 stops at 100.
  const Case cases[] = {
      {0, 0, 0, 0, 0},       {4, 1, 0, 0, 25},    {4, 4, 200, 50, 25}, {3, 2, 0, 0, 66},
      {1, 5, 0, 0, 100},     {0, 0, 10, 20, 100},
  };
  for (const auto& c : cases) {
    FileOperationProgress progress;
    progress.total_items = c.total_items;
    progress.completed_items = c.completed_items;
    progress.total_bytes = c.total_bytes;
    progress.completed_bytes = c.completed_bytes;
    EXPECT_EQ(progress.progress_percent(), c.expected) << c.total_bytes << "/" << c.completed_bytes;
  }
  // Huge counts saturate instead of wrapping around.
  FileOperationProgress huge;
  // A count this large times 100 does not fit in 64 bits.
  huge.total_bytes = max;
  huge.completed_bytes = max;
  EXPECT_LE(huge.progress_percent(), 100u);
}

TEST(FileOperationQueue, IdsStatesAndClearingOfFinishedWork) {
  FileOperationQueue queue;
  // An empty request uses up no id: the next two entries still get 1 and 2.
  EXPECT_TRUE(queue.enqueue_operations({}).empty());
  auto ids = queue.enqueue_operations({{"/a", "/b", FileOperationKind::Copy}, {"/c", "/d", FileOperationKind::Move}});
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(queue.reserved_destinations(), (std::vector<fs::path>{"/b", "/d"}));

  EXPECT_TRUE(queue.cancel(1).has_value());
  EXPECT_TRUE(queue.cancel(1).has_value());  // twice succeeds twice
  // entries[1] holds id 2. Its state is set by hand because nothing here runs the queue.
  queue.entries[1].state = QueuedFileOperationState::Running;
  auto running = queue.cancel(2);
  ASSERT_FALSE(running.has_value());
  EXPECT_EQ(running.error().message(), "queued file operation is not pending");
  auto missing = queue.cancel(9);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  EXPECT_EQ(missing.error().message(), "queued file operation not found");

  // While work is open, new entries join the queue.
  EXPECT_EQ(queue.enqueue_operations({{"/e", "/f", FileOperationKind::Copy}}), (std::vector<std::uint64_t>{3}));
  // Id 2 is still running, so even the cancelled id 1 is kept.
  EXPECT_EQ(queue.entries.size(), 3u);
  // Once nothing is pending or running, the finished history is dropped.
  queue.entries[1].state = QueuedFileOperationState::Completed;
  // The three entries are now cancelled, completed and failed, so none is open. The next request
  // clears them, yet gets id 4: numbering goes on, and an old id does not come to mean new work.
  queue.entries[2].state = QueuedFileOperationState::Failed;
  EXPECT_EQ(queue.enqueue_operations({{"/g", "/h", FileOperationKind::Copy}}), (std::vector<std::uint64_t>{4}));
  ASSERT_EQ(queue.entries.size(), 1u);
  EXPECT_EQ(queue.entries[0].id, 4u);
}

TEST(TrashPlan, FreeNamesInsideTheTrashFolder) {
  testing::TempFolder temp;
  const auto trash = temp.folder("Trash");
  const auto files = temp.folder("Trash/files");
  temp.file("Trash/files/b.txt");
  temp.file("Trash/info/c.txt.trashinfo");  // a name another program holds
  const auto one = temp.file("one/a");
  const auto two = temp.file("two/a");
  const auto three = temp.file("three/b.txt");
  const auto four = temp.file("four/c.txt");
  const std::vector<fs::path> sources{one, two, three, four};
  auto plan = TrashPlan::for_trash_dir(sources, trash);
  ASSERT_TRUE(plan.has_value());
  // Neither "a" is in the trash yet, so the second must avoid the name planned for the first.
  // "b.txt" is taken by an item, "c.txt" by a record alone.
  EXPECT_EQ(plan->operations, (std::vector<FileOperation>{{one, files / "a", FileOperationKind::Trash},
                                                          {two, files / "a 2", FileOperationKind::Trash},
                                                          {three, files / "b 2.txt", FileOperationKind::Trash},
                                                          {four, files / "c 2.txt", FileOperationKind::Trash}}));
  const std::vector<fs::path> missing{temp / "missing"};
  auto failed = TrashPlan::for_trash_dir(missing, trash);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().kind(), ErrorKind::NotFound);
}

TEST(TrashRestore, TakenOrReservedPlacesGetNumberedNames) {
  testing::TempFolder temp;
  const auto in_trash_file = temp.file("trash/report.pdf");
  const auto in_trash_folder = temp.folder("trash/photos.2024");
  temp.file("home/report.pdf");
  const std::vector<TrashRestoreItem> items{{in_trash_file, temp / "home/report.pdf"},
                                            {in_trash_folder, temp / "home/photos.2024"}};
  const std::vector<fs::path> reserved{temp / "home/photos.2024"};
  // The report's place is taken on disk, the folder's only by the reservation. A folder is
  // numbered after its whole name, so ".2024" is not treated as an extension.
  EXPECT_EQ(trash_restore_operations(items, reserved),
            (std::vector<FileOperation>{
                {in_trash_file, temp / "home/report 2.pdf", FileOperationKind::Move},
                {in_trash_folder, temp / "home/photos.2024 2", FileOperationKind::Move},
            }));
}

TEST(CanonicalEntryPath, LinksKeepTheirNameAndMissingEntriesResolveTheirParent) {
  testing::TempFolder temp;
  temp.folder("real/inside");
  fs::create_directory_symlink(temp / "real", temp / "alias");
  // The temporary folder may itself lie behind a link, so expected paths start from its resolved
  // form.
  const fs::path root = fs::canonical(temp.path());
  // The parent is resolved but the last name is not: "alias" stays a link as an item, yet becomes
  // "real" once it is the parent of "inside".
  EXPECT_EQ(canonical_entry_path(temp / "alias").value(), root / "alias");
  EXPECT_EQ(canonical_entry_path(temp / "alias/inside").value(), root / "real/inside");
  EXPECT_EQ(canonical_entry_path(temp / "alias/missing").value(), root / "real/missing");
  EXPECT_EQ(canonical_entry_path(temp / "real/../real").value(), root / "real");
  auto no_name = canonical_parent_and_name("/");
  ASSERT_FALSE(no_name.has_value());
  EXPECT_EQ(no_name.error().message(), "path has no file name");
  auto no_parent = canonical_entry_path(temp / "gone/missing");
  ASSERT_FALSE(no_parent.has_value());
  EXPECT_EQ(no_parent.error().kind(), ErrorKind::NotFound);
  EXPECT_TRUE(path_entry_exists(temp / "alias"));
  // A link counts as an entry even when its target is missing, since the link itself is looked at.
  fs::create_symlink(temp / "nowhere", temp / "dangling");
  EXPECT_TRUE(path_entry_exists(temp / "dangling"));
  EXPECT_FALSE(path_entry_exists(temp / "nowhere"));
}

}  // namespace
}  // namespace quillmere
