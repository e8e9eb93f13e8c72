/*
 * Runs the file operation engine on real files in temporary folders and checks both the returned
 * outcome or error and what is left on disk. Tests build a small tree, start a copy, move, delete
 * or trash, mostly through a shared helper, and compare names, contents or tree snapshots.
 * Progress callbacks also serve as hooks: some tests use them to cancel or to change the tree in
 * the middle of a run. A tmpfs stands in for a second volume where a plain rename cannot do the
 * work. A few tests call the replacing, copying and source-removing steps directly, to reach the
 * moments between them.
 */
#include "operations/execution/execute_operation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "core/support/file_fixtures.h"
#include "operations/execution/copied_source_removal.h"
#include "operations/execution/copy_with_progress.h"
#include "operations/execution/replace_destination.h"
#include "operations/extended_attributes.h"
#include "trash/trash_records.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::ScopedTmpfs;
using testing::TempFolder;
using testing::tree_snapshot;
using testing::write_file;

// Const, so no test can set it and thereby cancel the others that share it. Tests that cancel make
// a local flag.
const CancelFlag never_cancelled{false};

// Leaving out the trash passes an empty path, which means no trash folder is given. Reports are
// collected in the order they arrive, or dropped when the pointer is null.
Result<FileOperationOutcome> run(const FileOperation& operation, const fs::path& trash = {},
                                 std::vector<FileOperationProgress>* reports = nullptr) {
  return execute_file_operation_with_outcome(operation, trash, never_cancelled, [reports](FileOperationProgress p) {
    if (reports) reports->push_back(std::move(p));
  });
}

// Directory iteration has no defined order, so the names are sorted before comparing. Hidden
// entries are included, which is how a forgotten set-aside item would show up in the tests that
// list a whole folder.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ExecuteOperation, RefusesOverlappingSourceAndDestination) {
  TempFolder temp;
  write_file(temp / "b" / "inner" / "file", "x");
  struct Case {
    const char* name;
    fs::path destination;
    FileOperationKind kind;
  };
  // The replacing kinds matter most here: making room at the destination would displace the source
  // itself, or the parent folder that holds it. The check must therefore come before anything is
  // moved.
  const Case cases[] = {
      {"into its own subfolder", temp / "b" / "inner" / "b", FileOperationKind::Copy},
      {"onto itself", temp / "b", FileOperationKind::CopyReplacing},
      {"onto its parent", temp.path(), FileOperationKind::MoveReplacing},
      {"moved into itself", temp / "b" / "b", FileOperationKind::Move},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = run({temp / "b", c.destination, c.kind});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidInput);
    EXPECT_EQ(result.error().message(), "source and destination overlap");
  }
  // A refusal must leave the source as it was, even after four attempts in a row.
  EXPECT_EQ(read_file(temp / "b" / "inner" / "file"), "x");
  // Whole components are compared: a sibling whose name starts alike is fine.
  ASSERT_TRUE(run({temp / "b", temp / "bc", FileOperationKind::Copy}));
  EXPECT_EQ(read_file(temp / "bc" / "inner" / "file"), "x");
}

TEST(ExecuteOperation, PlainKindsRefuseAnExistingDestinationBeforeReading) {
  TempFolder temp;
  write_file(temp / "src", "new");
  write_file(temp / "dst", "old");
  for (auto kind : {FileOperationKind::Copy, FileOperationKind::Move}) {
    auto result = run({temp / "src", temp / "dst", kind});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::AlreadyExists);
    EXPECT_EQ(result.error().message(), "destination already exists");
  }
  // A move to the Trash takes a free name in a trash's "files" folder, and
  // goes nowhere else.
  auto trashed = run({temp / "src", temp / "dst", FileOperationKind::Trash});
  // The destination exists here too, yet the error is about the trash folder, so for this kind the
  // location decides before the taken name does.
  ASSERT_FALSE(trashed);
  EXPECT_EQ(trashed.error().message(), "destination is not inside a trash folder");
  EXPECT_EQ(names_in(temp.path()), (std::vector<std::string>{"dst", "src"}));
  EXPECT_EQ(read_file(temp / "dst"), "old");
  EXPECT_EQ(read_file(temp / "src"), "new");
}

TEST(ExecuteOperation, ReplacingCopySendsTheOldItemToTheTrashUnderAFreeName) {
  TempFolder temp;
  write_file(temp / "new" / "report.txt", "new content");
  write_file(temp / "here" / "report.txt", "old content");
  // Occupies the natural name in the trash, so the displaced report.txt has to take another. The
  // number goes before the extension, giving "report 2.txt", and the earlier trashed file is not
  // overwritten.
  write_file(temp / "Trash" / "files" / "report.txt", "already trashed");
  auto outcome = run({temp / "new" / "report.txt", temp / "here" / "report.txt", FileOperationKind::CopyReplacing},
                     temp / "Trash");
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(read_file(temp / "here" / "report.txt"), "new content");
  EXPECT_EQ(outcome->destination, temp / "here" / "report.txt");
  ASSERT_TRUE(outcome->replaced_trash_path);
  EXPECT_EQ(*outcome->replaced_trash_path, temp / "Trash" / "files" / "report 2.txt");
  EXPECT_EQ(read_file(temp / "Trash" / "files" / "report 2.txt"), "old content");
  // The old item is first set aside under a hidden name next to the destination; a single
  // remaining name shows that nothing of it stayed behind.
  EXPECT_EQ(names_in(temp / "here"), std::vector<std::string>{"report.txt"});
  // The displaced item's record names the place it held.
  auto record = read_trash_record(TrashDirectory{temp / "Trash", std::nullopt}, "report 2.txt");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->path, (temp / "here" / "report.txt").native());
}

TEST(ExecuteOperation, ReplacingWithoutTrashFolderDeletesTheOldItem) {
  TempFolder temp;
  write_file(temp / "src" / "f", "new");
  write_file(temp / "dst" / "old-inside", "old");
  // This entry point takes no trash folder, so the replaced item has nowhere to go and is removed,
  // and the outcome carries no trash path.
  auto outcome = execute_operation({temp / "src", temp / "dst", FileOperationKind::MoveReplacing}, never_cancelled);
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_FALSE(outcome->replaced_trash_path);
  EXPECT_EQ(names_in(temp.path()), std::vector<std::string>{"dst"});
  // Replacing a folder is not merging: old-inside must be gone and the new folder's content stands
  // alone.
  EXPECT_EQ(names_in(temp / "dst"), std::vector<std::string>{"f"});
}

TEST(ExecuteOperation, FailedReplacementPutsTheOldItemBack) {
  TempFolder temp;
  write_file(temp / "src" / "good", "g");
  // A named pipe cannot be copied by the engine, so the copy is certain to fail after the
  // destination has to make way. That forces the path that puts the old folder back.
  ASSERT_EQ(::mkfifo((temp / "src" / "pipe").c_str(), 0644), 0);
  write_file(temp / "dst" / "precious", "keep me");
  const auto before = tree_snapshot(temp / "dst");
  auto outcome = run({temp / "src", temp / "dst", FileOperationKind::CopyReplacing}, temp / "trash");
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind(), ErrorKind::Unsupported);
  EXPECT_EQ(tree_snapshot(temp / "dst"), before);
  EXPECT_EQ(names_in(temp.path()), (std::vector<std::string>{"dst", "src"}));  // no set-aside, no trash
}

TEST(ExecuteOperation, SetAsideNameSkipsTakenNumbers) {
  TempFolder temp;
  write_file(temp / "x", "");
  // Takes number 1 for this token, so the search has to go on to number 2. The token is passed in
  // by the caller, which makes the expected name predictable.
  write_file(temp / ".x.zqm-replace-0123456789abcdef-1", "");
  auto aside = replace_set_aside_path(temp / "x", "0123456789abcdef");
  ASSERT_TRUE(aside);
  EXPECT_EQ(*aside, temp / ".x.zqm-replace-0123456789abcdef-2");
  // The root path has an empty filename, so no hidden sibling name can be built from it and an
  // error comes back instead.
  auto none = replace_set_aside_path("/", "0123456789abcdef");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "destination path has no file name");
}

TEST(ExecuteOperation, MoveWithinOneVolumeIsOneRename) {
  TempFolder temp;
  write_file(temp / "folder" / "deep" / "file", "content");
  struct stat before {};
  ASSERT_EQ(::lstat((temp / "folder").c_str(), &before), 0);
  std::vector<FileOperationProgress> reports;
  auto outcome = run({temp / "folder", temp / "moved", FileOperationKind::Move}, {}, &reports);
  ASSERT_TRUE(outcome);
  struct stat after {};
  ASSERT_EQ(::lstat((temp / "moved").c_str(), &after), 0);
  // An unchanged inode number shows that the folder itself was renamed; a copy followed by a
  // delete would have produced a new inode.
  EXPECT_EQ(before.st_ino, after.st_ino);
  // The rename handles the tree as a unit, so the folder counts as one item although it holds a
  // subfolder and a file.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].total_items, 1u);
  EXPECT_EQ(reports[0].completed_items, 1u);
  EXPECT_FALSE(fs::exists(temp / "folder"));
}

TEST(ExecuteOperation, DeleteRemovesContentsFirstInByteOrder) {
  TempFolder temp;
  write_file(temp / "gone" / "b", "");
  write_file(temp / "gone" / "A" / "x", "");
  write_file(temp / "keep" / "inside", "kept");
  // The link must be removed as an entry of its own. Following it would delete the contents of
  // keep, which lies outside the deleted folder.
  fs::create_directory_symlink(temp / "keep", temp / "gone" / "link-to-keep");
  std::vector<FileOperationProgress> reports;
  auto outcome = run({temp / "gone", temp / "gone", FileOperationKind::Delete}, {}, &reports);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->destination, temp / "gone");
  EXPECT_FALSE(fs::exists(temp / "gone"));
  EXPECT_EQ(read_file(temp / "keep" / "inside"), "kept");
  ASSERT_FALSE(reports.empty());
  // The five items are x, A, b, the link and the folder gone itself. The link's target adds
  // nothing to the count.
  EXPECT_EQ(reports.front().total_items, 5u);
  EXPECT_EQ(reports.back().completed_items, 5u);
  std::vector<fs::path> removed_order;
  // Each item produces two reports, so the odd indexes give one path per item. Contents come
  // before their folder because a folder must be empty to be removed, and siblings follow byte
  // values: "A" (0x41) sorts before "b" (0x62), and that before "link-to-keep".
  for (std::size_t k = 1; k < reports.size(); k += 2) removed_order.push_back(*reports[k].current_path);
  EXPECT_EQ(removed_order, (std::vector<fs::path>{temp / "gone" / "A" / "x", temp / "gone" / "A", temp / "gone" / "b",
                                                  temp / "gone" / "link-to-keep", temp / "gone"}));
}

TEST(ExecuteOperation, CancelledDeleteKeepsWhatWasAlreadyRemoved) {
  TempFolder temp;
  write_file(temp / "gone" / "a", "");
  write_file(temp / "gone" / "b", "");
  CancelFlag cancel{false};
  auto outcome = execute_file_operation_with_outcome({temp / "gone", temp / "gone", FileOperationKind::Delete}, {},
                                                     cancel, [&](FileOperationProgress p) {
                                                       // The count reaches 1 once "a" is gone, and the flag
                                                       // is seen before "b" is touched. Nothing already
                                                       // deleted is brought back, so the folder remains
                                                       // with "b" in it.
                                                       if (p.completed_items == 1) cancel.store(true);
                                                     });
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().kind(), ErrorKind::Interrupted);
  EXPECT_EQ(names_in(temp / "gone"), std::vector<std::string>{"b"});
}

// While a folder is being deleted, another program replaces one of its
// subfolders with a link to a folder outside, or with another folder. The
// deletion stops there instead of removing what is now behind that name.
TEST(ExecuteOperation, DeleteStopsAtASubfolderThatWasReplaced) {
  for (const bool with_link : {true, false}) {
    SCOPED_TRACE(with_link ? "link" : "other folder");
    TempFolder temp;
    write_file(temp / "gone" / "sub" / "a", "");
    write_file(temp / "gone" / "sub" / "b", "");
    write_file(temp / "outside" / "a", "keep me");
    write_file(temp / "outside" / "b", "keep me too");
    bool swapped = false;
    auto outcome = execute_file_operation_with_outcome(
        {temp / "gone", temp / "gone", FileOperationKind::Delete}, {}, never_cancelled, [&](FileOperationProgress p) {
          // The first report naming "a" arrives before that file is unlinked, as both files are
          // later found in moved-away. The swapped flag keeps the exchange from running again on a
          // later report for the same path.
          if (!swapped && p.current_path == temp / "gone" / "sub" / "a") {
            swapped = true;
            // Keeps the real subfolder alive elsewhere, so the test can also see that nothing was
            // deleted through a still open or remembered folder.
            fs::rename(temp / "gone" / "sub", temp / "moved-away");
            if (with_link) {
              fs::create_directory_symlink(temp / "outside", temp / "gone" / "sub");
            } else {
              fs::rename(temp / "outside", temp / "gone" / "sub");
            }
          }
        });
    ASSERT_TRUE(swapped);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message(),
              "filesystem entry changed during deletion: " + (temp / "gone" / "sub").string());
    // In the second case the outside folder was itself renamed into the place of sub, so its files
    // must be looked for there.
    const fs::path outside = with_link ? temp / "outside" : temp / "gone" / "sub";
    EXPECT_EQ(read_file(outside / "a"), "keep me");
    EXPECT_EQ(read_file(outside / "b"), "keep me too");
    EXPECT_EQ(names_in(temp / "moved-away"), (std::vector<std::string>{"a", "b"}));
  }
}

// "link/" and "link/." make a system call act on what the link points to;
// the operation still means the link itself, as the paths compare equal.
TEST(ExecuteOperation, LinkNamedWithATrailingSeparatorIsTheLinkItself) {
  for (const char* suffix : {"/", "/."}) {
    SCOPED_TRACE(suffix);
    for (auto kind :
         {FileOperationKind::Delete, FileOperationKind::Copy, FileOperationKind::Move, FileOperationKind::Trash}) {
      SCOPED_TRACE(static_cast<int>(kind));
      TempFolder temp;
      write_file(temp / "outside" / "precious.txt", "keep me");
      fs::create_directories(temp / "outside" / "sub");
      fs::create_directory_symlink(temp / "outside", temp / "link");
      const auto outside_before = tree_snapshot(temp / "outside");
      // The suffix is appended to the native string because the path operator would treat "/" as
      // an absolute path and discard everything before it.
      const fs::path source = (temp / "link").native() + suffix;
      // Each kind needs its own sort of destination: a delete names its source again, a trash
      // operation needs a place in a "files" folder, and the others take a free name.
      const fs::path destination = kind == FileOperationKind::Delete  ? source
                                   : kind == FileOperationKind::Trash ? temp / "Trash" / "files" / "link"
                                                                      : temp / "copied-link";
      auto outcome = run({source, destination, kind}, temp / "Trash");
      EXPECT_TRUE(outcome) << (outcome ? "" : outcome.error().message());
      EXPECT_EQ(tree_snapshot(temp / "outside"), outside_before);
      if (kind != FileOperationKind::Delete) {
        // symlink_status looks at the entry without following it, so a copied folder in place of
        // the link would fail here.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(destination)));
      }
      // A copy is the one kind in this list that leaves the original link standing.
      EXPECT_EQ(fs::exists(fs::symlink_status(temp / "link")), kind == FileOperationKind::Copy);
    }
  }
}

// ---- across volumes (a tmpfs mounted for the test) ----

TEST(ExecuteOperationAcrossVolumes, MoveCopiesFlushesAndRemovesTheSource) {
  TempFolder temp;
  ScopedTmpfs other("8m");
  QUILLMERE_REQUIRE_TMPFS(other);
  write_file(temp / "tree" / "a.txt", "alpha");
  write_file(temp / "tree" / "sub" / "b.bin", std::string(300000, 'b'));
  // The target is relative, so the link still resolves inside the copied tree and must arrive as a
  // link with the same text.
  fs::create_symlink("a.txt", temp / "tree" / "link");
  const auto before = tree_snapshot(temp / "tree");
  std::vector<FileOperationProgress> reports;
  auto outcome = run({temp / "tree", other / "tree", FileOperationKind::Move}, {}, &reports);
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(tree_snapshot(other / "tree"), before);
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "tree")));
  // The folder tree, a.txt, sub, b.bin and the link make five. Removing the source afterwards does
  // not raise the count.
  EXPECT_EQ(reports.back().completed_items, 5u);
}

TEST(ExecuteOperationAcrossVolumes, SourceGainingAnItemDuringTheCopyKeepsEverything) {
  TempFolder temp;
  ScopedTmpfs other("8m");
  QUILLMERE_REQUIRE_TMPFS(other);
  write_file(temp / "tree" / "a.txt", "alpha");
  write_file(temp / "tree" / "b.txt", "beta");
  bool added = false;
  auto outcome = execute_file_operation_with_outcome({temp / "tree", other / "tree", FileOperationKind::Move}, {},
                                                     never_cancelled, [&](FileOperationProgress p) {
                                                       // Adds a file to the folder while it is being
                                                       // copied, once only. The new entry is not part of
                                                       // the copy, so removing the source now would lose
                                                       // it.
                                                       if (!added && p.current_path == temp / "tree" / "b.txt") {
                                                         added = true;
                                                         write_file(temp / "tree" / "late.txt", "late");
                                                       }
                                                     });
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().message(),
            "filesystem entry changed during copy; source retained: " + (temp / "tree").string());
  EXPECT_EQ(names_in(temp / "tree"), (std::vector<std::string>{"a.txt", "b.txt", "late.txt"}));
  // The unfinished copy is taken away again, leaving the source as the only version.
  EXPECT_TRUE(fs::is_empty(other.path()));
}

TEST(ExecuteOperationAcrossVolumes, FullVolumeLeavesSourceWholeAndDestinationClean) {
  TempFolder temp;
  ScopedTmpfs small("256k");
  QUILLMERE_REQUIRE_TMPFS(small);
  write_file(temp / "tree" / "small.txt", "fits");
  // One MiB cannot fit on a 256 KiB volume, while small.txt can, so a failed run may have to undo
  // parts already written.
  write_file(temp / "tree" / "zbig.bin", std::string(1 << 20, 'z'));
  const auto before = tree_snapshot(temp / "tree");
  for (auto kind : {FileOperationKind::Copy, FileOperationKind::Move}) {
    SCOPED_TRACE(kind == FileOperationKind::Copy ? "copy" : "move");
    auto outcome = run({temp / "tree", small / "tree", kind});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().raw_os_error(), ENOSPC);
    EXPECT_EQ(tree_snapshot(temp / "tree"), before);
    // Also a precondition for the second pass of the loop, which uses the same destination name
    // and would otherwise be refused as already existing.
    EXPECT_TRUE(fs::is_empty(small.path()));
  }
}

TEST(ExecuteOperationAcrossVolumes, TrashGoesIntoTheVolumesOwnTrashFolder) {
  TempFolder home;
  ScopedTmpfs volume("4m");
  QUILLMERE_REQUIRE_TMPFS(volume);
  write_file(volume / "docs" / "note.txt", "note");
  std::vector<FileOperationProgress> reports;
  // The caller asks for the home trash, but the item lives on another volume. The engine picks
  // that volume's own trash instead, and the outcome reports the place really used.
  auto outcome = run({volume / "docs" / "note.txt", home / "Trash" / "files" / "note.txt", FileOperationKind::Trash},
                     {}, &reports);
  ASSERT_TRUE(outcome) << outcome.error().message();
  const TrashDirectory trash{volume / (".Trash-" + std::to_string(::getuid())), volume.path()};
  const fs::path expected = trash.files() / "note.txt";
  EXPECT_EQ(outcome->destination, expected);
  EXPECT_EQ(read_file(expected), "note");
  // is_empty throws for a missing path, so the requested folder must exist as well as hold
  // nothing.
  EXPECT_TRUE(fs::is_empty(home / "Trash" / "files"));
  struct stat made {};
  ASSERT_EQ(::lstat(trash.root.c_str(), &made), 0);
  // The mask covers the permission bits plus setuid, setgid and sticky, so the new trash folder
  // must be accessible to its owner and carry no special bits.
  EXPECT_EQ(made.st_mode & 07777, 0700u);
  auto record = read_trash_record(trash, "note.txt");
  ASSERT_TRUE(record);
  // In a volume's own trash the record is relative to the volume's top folder, so it does not
  // depend on where the volume is mounted. A home trash records the absolute path.
  EXPECT_EQ(record->path, "docs/note.txt");
  // A single report for a single rename within the volume, with no copying.
  ASSERT_EQ(reports.size(), 1u);
}

TEST(ExecuteOperationAcrossVolumes, ReplacedItemOnAnotherVolumeGoesToThatVolumesTrash) {
  TempFolder home;
  ScopedTmpfs volume("4m");
  QUILLMERE_REQUIRE_TMPFS(volume);
  write_file(home / "new.txt", "new");
  write_file(volume / "old.txt", "old");
  auto outcome = run({home / "new.txt", volume / "old.txt", FileOperationKind::CopyReplacing}, home / "Trash");
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(read_file(volume / "old.txt"), "new");
  ASSERT_TRUE(outcome->replaced_trash_path);
  // The home trash was offered, but the displaced item stays on its own volume, where a rename is
  // enough to move it.
  EXPECT_EQ(*outcome->replaced_trash_path, volume / (".Trash-" + std::to_string(::getuid())) / "files" / "old.txt");
  EXPECT_EQ(read_file(*outcome->replaced_trash_path), "old");
}

TEST(ReplaceDestination, ReportsWhereTheOldItemRemainsWhenItCannotGoBack) {
  TempFolder temp;
  write_file(temp / "x", "old");
  // The step runs after the old item has been set aside. By creating x again and then failing, it
  // blocks the way back, since restoring must not overwrite what is there.
  auto result = replace_destination(temp / "x", temp / "Trash", [&]() -> Status {
    write_file(temp / "x", "half-made by the step");  // now the name is taken again
    return fail(ErrorKind::Other, "step failed");
  });
  ASSERT_FALSE(result);
  // The kind comes from the failed restore, not from the step, which failed with Other. The
  // message joins both: the step's text first, then where the old item can be found.
  EXPECT_EQ(result.error().kind(), ErrorKind::AlreadyExists);
  const fs::path aside = testing::hidden_item_of(temp / "x", ".zqm-replace-");
  EXPECT_EQ(result.error().message(),
            "step failed; the replaced item could not be restored and remains at " + aside.string());
  EXPECT_EQ(read_file(aside), "old");
}

TEST(ReplaceDestination, NothingToReplaceJustRunsTheStep) {
  TempFolder temp;
  bool ran = false;
  auto result = replace_destination(temp / "free", temp / "Trash", [&]() -> Status {
    ran = true;
    return {};
  });
  ASSERT_TRUE(result);
  EXPECT_TRUE(ran);
  // Success with an empty optional means that no old item was sent to the trash; the trash folder
  // is not even created.
  EXPECT_FALSE(result->has_value());
  EXPECT_FALSE(fs::exists(temp / "Trash"));
}

TEST(RemoveCopiedSource, ItemAddedBeforeRemovalKeepsTheCompleteCopyAndTheSource) {
  TempFolder temp;
  write_file(temp / "tree" / "a.txt", "alpha");
  write_file(temp / "tree" / "sub" / "b.txt", "beta");
  const CancelFlag cancel{false};
  // Copying and removing are called separately here so that the tree can be changed between them.
  // The returned plan tells the removal what was copied.
  auto plan = copy_path_with_progress(temp / "tree", temp / "copy", cancel, {});
  ASSERT_TRUE(plan);
  // Arrives after the copy is complete, so the copy is left in place, unlike a change noticed
  // while copying. The error names sub, the folder that gained the item, and a.txt survives
  // although it lies outside sub.
  write_file(temp / "tree" / "sub" / "late.txt", "late");
  const auto source_before = tree_snapshot(temp / "tree");
  const auto copy_before = tree_snapshot(temp / "copy");
  auto removed = remove_copied_source(*plan, cancel);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(),
            "filesystem entry changed during copy; source retained: " + (temp / "tree" / "sub").string());
  EXPECT_EQ(tree_snapshot(temp / "tree"), source_before);
  EXPECT_EQ(tree_snapshot(temp / "copy"), copy_before);
}

TEST(RemoveCopiedSource, ChangedCopyStopsTheRemoval) {
  TempFolder temp;
  write_file(temp / "tree" / "a.txt", "alpha");
  const CancelFlag cancel{false};
  auto plan = copy_path_with_progress(temp / "tree", temp / "copy", cancel, {});
  ASSERT_TRUE(plan);
  // The removal checks the copy as well as the source. Once the copy differs, the source may be
  // the last good version, so it is kept and the error names the changed copy.
  write_file(temp / "copy" / "a.txt", "tampered copy");
  auto removed = remove_copied_source(*plan, cancel);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message(),
            "filesystem entry changed during copy; source retained: " + (temp / "copy" / "a.txt").string());
  EXPECT_EQ(read_file(temp / "tree" / "a.txt"), "alpha");
}

TEST(ExecuteOperationAcrossVolumes, TrashFallsBackToCopyingIntoTheGivenTrash) {
  TempFolder home;
  ScopedTmpfs volume("4m");
  QUILLMERE_REQUIRE_TMPFS(volume);
  write_file(volume / "docs" / "note.txt", "note");
  // The volume forbids its own trash folder: ".Trash-<uid>" is a plain file.
  write_file(volume / (".Trash-" + std::to_string(::getuid())), "");
  // No trash folder is passed, so the fallback takes its place from the requested destination.
  // Crossing volumes means copying first and removing the note from its volume afterwards.
  auto outcome = run({volume / "docs" / "note.txt", home / "Trash" / "files" / "note.txt", FileOperationKind::Trash});
  ASSERT_TRUE(outcome) << outcome.error().message();
  EXPECT_EQ(outcome->destination, home / "Trash" / "files" / "note.txt");
  EXPECT_EQ(read_file(home / "Trash" / "files" / "note.txt"), "note");
  EXPECT_FALSE(fs::exists(volume / "docs" / "note.txt"));
  auto record = read_trash_record(TrashDirectory{home / "Trash", std::nullopt}, "note.txt");
  ASSERT_TRUE(record);
  // The home trash has no volume top folder to be relative to, so the full original path is
  // recorded.
  EXPECT_EQ(record->path, (volume / "docs" / "note.txt").native());
}

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

// A system call would stop reading a path at its zero byte and act on a
// shorter path; the engine refuses such a path instead.
TEST(ExecuteOperation, PathWithAZeroByteIsRefused) {
  testing::TempFolder temp;
  testing::write_file(temp / "a", "must stay alone");
  // The explicit length 2 keeps the zero byte and the "b"; a constructor reading up to the first
  // zero would give an empty suffix. Cut at that byte, the path would name the existing file "a",
  // which a delete would then remove.
  const std::filesystem::path tricky = (temp / "a").native() + std::string("\0b", 2);
  const CancelFlag cancel{false};
  for (auto kind : {FileOperationKind::Copy, FileOperationKind::Move, FileOperationKind::Delete}) {
    auto outcome = execute_operation({tricky, temp / "copy", kind}, cancel);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().kind(), ErrorKind::InvalidInput);
  }
  EXPECT_EQ(testing::read_file(temp / "a"), "must stay alone");
  EXPECT_FALSE(std::filesystem::exists(temp / "copy"));
}

}  // namespace
}  // namespace quillmere
