// What a crash in the middle of an operation leaves behind, and what the
// next start makes of it. Each case runs the operation in a child process
// killed (SIGKILL) at one chosen point: every progress report in turn, and
// every named crash point of the engine. Then the interrupted operations are
// recovered as at a start, and whole trees are compared by checksum: nothing
// is lost, nothing is left half-made under a real name or hidden under a
// temporary one, and nothing is written outside the destination. The
// operations copy on lent helper threads, as the window's do.

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/support/file_fixtures.h"
#include "core/support/processes.h"
#include "operations/execution/crash_points.h"
#include "operations/execution/execute_operation.h"
#include "operations/execution/interrupted_operations.h"
#include "operations/execution/trash_record_sweep.h"
#include "platform/background_job.h"
#include "trash/trash_records.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::ScopedTmpfs;
using testing::TempFolder;
using testing::tree_checksums;
using testing::write_file;

using Checksums = std::map<std::string, std::string>;

// The point of the child's death: the n-th progress report, or the n-th time
// a named crash point is reached.
struct KillPoint {
  std::optional<CrashPoint> point;
  std::size_t occurrence = 0;

  std::string describe() const {
    if (!point) return "progress report " + std::to_string(occurrence);
    return "crash point " + std::to_string(static_cast<int>(*point)) + " #" + std::to_string(occurrence);
  }
};

// The hook lives in the child only; it counts down to the chosen occurrence.
CrashPoint hooked_point;
std::size_t hooked_left = 0;
void kill_at_crash_point(CrashPoint point) {
  if (point == hooked_point && --hooked_left == 0) ::raise(SIGKILL);
}

// Runs the operation in a child killed at `kill`; false when the operation
// ended before that point was reached.
bool run_killed_at(const FileOperation& operation, const fs::path& trash, const KillPoint& kill) {
  const auto end = testing::run_in_child([&] {
    std::size_t reports = 0;
    if (kill.point) {
      hooked_point = *kill.point;
      hooked_left = kill.occurrence;
      set_crash_point_hook(kill_at_crash_point);
    }
    const CancelFlag never{false};
    (void)execute_file_operation_with_outcome(
        operation, trash, never,
        [&](FileOperationProgress) {
          if (!kill.point && ++reports == kill.occurrence) ::raise(SIGKILL);
        },
        platform::run_on_helper_threads);
  });
  return end.killed;
}

// Every kill point of an operation, in turn: `scene` makes a fresh fixture
// and answers the operation, `check` judges what the kill and the recovery
// left. Returns how many kills there were.
std::size_t for_every_kill_point(const std::vector<CrashPoint>& points,
                                 const std::function<std::pair<FileOperation, fs::path>(const fs::path&)>& scene,
                                 const std::function<void(const fs::path&)>& check) {
  std::vector<KillPoint> kills;
  std::size_t killed = 0;
  auto try_kills = [&](std::optional<CrashPoint> point) {
    for (std::size_t n = 1;; ++n) {
      const KillPoint kill{point, n};
      SCOPED_TRACE(kill.describe());
      TempFolder temp;
      const auto [operation, trash] = scene(temp.path());
      const bool died = run_killed_at(operation, trash, kill);
      const InterruptedOperationsReport report = recover_interrupted_operations(trash);
      EXPECT_TRUE(report.failures.empty()) << report.failures.front().second.message();
      check(temp.path());
      if (!died) return;
      ++killed;
      if (::testing::Test::HasFailure()) return;
    }
  };
  try_kills(std::nullopt);
  for (const CrashPoint point : points) try_kills(point);
  return killed;
}

// src/ with a file of several chunks, a link and a subfolder; outside/ is a
// folder nothing may ever touch.
void make_source_tree(const fs::path& root) {
  write_file(root / "a.txt", "alpha");
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t k = 0; k < big.size(); ++k) big[k] = static_cast<char>((k * 2654435761u) >> 11);
  write_file(root / "big.bin", big);
  write_file(root / "sub" / "b.txt", "beta");
  fs::create_symlink("../a.txt", root / "sub" / "link");
}

void make_old_tree(const fs::path& root) {
  write_file(root / "old.txt", "the only copy of this");
  write_file(root / "keep" / "notes.txt", "notes");
}

// The names the engine makes up for a while, which must not outlive a start.
void expect_no_temporary_names(const fs::path& folder) {
  for (const auto& name : names_in(folder)) {
    EXPECT_EQ(name.find(".zqm-partial-"), std::string::npos) << name;
    EXPECT_EQ(name.find(".zqm-replace-"), std::string::npos) << name;
  }
}

Checksums source_checksums() {
  TempFolder reference;
  make_source_tree(reference / "src");
  return tree_checksums(reference / "src");
}

Checksums old_checksums() {
  TempFolder reference;
  make_old_tree(reference / "dst");
  return tree_checksums(reference / "dst");
}

Checksums outside_checksums() {
  TempFolder reference;
  write_file(reference / "outside" / "keep.txt", "untouchable");
  return tree_checksums(reference / "outside");
}

const std::vector<CrashPoint> copy_points = {CrashPoint::JournalRecordWritten, CrashPoint::CopyFlushed,
                                             CrashPoint::CopyPlaced};
const std::vector<CrashPoint> replace_points = {CrashPoint::JournalRecordWritten, CrashPoint::ReplacedItemSetAside,
                                                CrashPoint::CopyFlushed, CrashPoint::CopyPlaced,
                                                CrashPoint::ReplacementStepDone};

TEST(FaultMatrix, KilledCopyLeavesTheWholeCopyOrNothing) {
  const Checksums source = source_checksums();
  const Checksums outside = outside_checksums();
  const std::size_t kills = for_every_kill_point(
      copy_points,
      [](const fs::path& temp) {
        make_source_tree(temp / "src");
        write_file(temp / "outside" / "keep.txt", "untouchable");
        return std::pair{FileOperation{temp / "src", temp / "dst", FileOperationKind::Copy}, temp / "Trash"};
      },
      [&](const fs::path& temp) {
        EXPECT_EQ(tree_checksums(temp / "src"), source);
        EXPECT_EQ(tree_checksums(temp / "outside"), outside);
        const Checksums copy = tree_checksums(temp / "dst");
        EXPECT_TRUE(copy.empty() || copy == source) << "a partial copy carries the real name";
        expect_no_temporary_names(temp);
      });
  EXPECT_GT(kills, 20u);
}

// A copy of one file has no name at all until it is whole and flushed.
TEST(FaultMatrix, KilledCopyOfOneFileLeavesTheWholeFileOrNothing) {
  const Checksums source = source_checksums();
  const std::size_t kills = for_every_kill_point(
      {CrashPoint::CopyFlushed, CrashPoint::CopyPlaced},
      [](const fs::path& temp) {
        make_source_tree(temp / "src");
        return std::pair{FileOperation{temp / "src" / "big.bin", temp / "big copy.bin", FileOperationKind::Copy},
                         temp / "Trash"};
      },
      [&](const fs::path& temp) {
        EXPECT_EQ(tree_checksums(temp / "src"), source);
        const Checksums copy = tree_checksums(temp / "big copy.bin");
        EXPECT_TRUE(copy.empty() || copy.at(".") == source.at("big.bin")) << "a partial file carries the real name";
        for (const auto& name : names_in(temp)) EXPECT_TRUE(name == "src" || name == "big copy.bin") << name;
      });
  EXPECT_GT(kills, 4u);
}

TEST(FaultMatrix, KilledReplacementLeavesTheOldOrTheNewAndLosesNeither) {
  const Checksums source = source_checksums();
  const Checksums old = old_checksums();
  const std::size_t kills = for_every_kill_point(
      replace_points,
      [](const fs::path& temp) {
        make_source_tree(temp / "src");
        make_old_tree(temp / "dst");
        return std::pair{FileOperation{temp / "src", temp / "dst", FileOperationKind::CopyReplacing}, temp / "Trash"};
      },
      [&](const fs::path& temp) {
        EXPECT_EQ(tree_checksums(temp / "src"), source);
        const Checksums now = tree_checksums(temp / "dst");
        const Checksums trashed = tree_checksums(temp / "Trash" / "files" / "dst");
        if (now == source) {
          EXPECT_EQ(trashed, old) << "the replaced item is lost";
        } else {
          EXPECT_EQ(now, old) << "neither the old nor the whole new item is in place";
          EXPECT_TRUE(trashed.empty());
        }
        expect_no_temporary_names(temp);
      });
  EXPECT_GT(kills, 20u);
}

// A move onto another volume that replaces an item there: until the source
// is gone, each of its files is in the source or in the copy.
TEST(FaultMatrix, KilledMoveAcrossVolumesKeepsEveryFileSomewhere) {
  ScopedTmpfs volume("64m");
  QUILLMERE_REQUIRE_TMPFS(volume);
  const Checksums source = source_checksums();
  const Checksums old = old_checksums();
  std::vector<CrashPoint> points = replace_points;
  points.push_back(CrashPoint::SourceItemRemoved);
  const std::string uid = std::to_string(::getuid());
  const std::size_t kills = for_every_kill_point(
      points,
      [&](const fs::path& temp) {
        fs::remove_all(volume / "dst");
        fs::remove_all(volume / (".Trash-" + uid));
        make_source_tree(temp / "src");
        make_old_tree(volume / "dst");
        return std::pair{FileOperation{temp / "src", volume / "dst", FileOperationKind::MoveReplacing}, temp / "Trash"};
      },
      [&](const fs::path& temp) {
        const Checksums left = tree_checksums(temp / "src");
        const Checksums now = tree_checksums(volume / "dst");
        const Checksums trashed = tree_checksums(volume / (".Trash-" + uid) / "files" / "dst");
        if (now == source) {
          EXPECT_EQ(trashed, old) << "the replaced item is lost";
          for (const auto& [path, sum] : left) EXPECT_EQ(source.at(path), sum) << path;
        } else {
          EXPECT_EQ(now, old) << "neither the old nor the whole new item is in place";
          EXPECT_EQ(left, source) << "the source lost files before its copy was in place";
        }
        expect_no_temporary_names(volume.path());
        expect_no_temporary_names(temp);
      });
  EXPECT_GT(kills, 20u);
}

// Trashing an item of a volume whose own trash cannot be used copies it into
// the home trash and then removes it: a kill at any point leaves the source
// whole or gone, never half of it under its name, and the Trash holds the
// whole item with its record or nothing.
TEST(FaultMatrix, KilledTrashAcrossVolumesLeavesNoHalfSource) {
  ScopedTmpfs volume("64m");
  QUILLMERE_REQUIRE_TMPFS(volume);
  const Checksums source = source_checksums();
  std::vector<CrashPoint> points = copy_points;
  points.push_back(CrashPoint::SourceItemRemoved);
  const std::string uid = std::to_string(::getuid());
  const std::size_t kills = for_every_kill_point(
      points,
      [&](const fs::path& temp) {
        fs::remove_all(volume / "src");
        fs::remove_all(volume / (".Trash-" + uid));
        // The volume's own trash is not a folder: the item goes home.
        write_file(volume / (".Trash-" + uid), "not a trash");
        make_source_tree(volume / "src");
        return std::pair{FileOperation{volume / "src", temp / "Trash" / "files" / "src", FileOperationKind::Trash},
                         temp / "Trash"};
      },
      [&](const fs::path& temp) {
        const TrashDirectory home{temp / "Trash", std::nullopt};
        const Checksums left = tree_checksums(volume / "src");
        const Checksums trashed = tree_checksums(home.files() / "src");
        EXPECT_TRUE(left.empty() || left == source) << "half of the source is left under its name";
        EXPECT_TRUE(trashed.empty() || trashed == source) << "a half item is in the Trash";
        EXPECT_FALSE(left.empty() && trashed.empty()) << "the item is lost";
        // The start's recovery takes a record whose item never arrived, its
        // journal saying the item was on its way.
        EXPECT_EQ(fs::exists(trash_record_path(home, "src")), !trashed.empty())
            << "the record does not follow its item";
        (void)remove_records_without_items(std::span(&home, 1), trash_time_now() + std::chrono::minutes(2));
        if (fs::exists(home.info())) {
          EXPECT_EQ(names_in(home.info()),
                    trashed.empty() ? std::vector<std::string>{} : std::vector<std::string>{"src.trashinfo"});
        }
        expect_no_temporary_names(volume.path());
        if (fs::exists(home.files())) {
          expect_no_temporary_names(home.files());
        }
      });
  EXPECT_GT(kills, 10u);
}

// Restoring an item of a volume's trash onto another volume copies it back
// and then removes the Trash's copy and its record: a kill at any point
// leaves the Trash's item whole with its record, or neither; never a half
// item the Trash lists as restorable.
TEST(FaultMatrix, KilledRestoreAcrossVolumesLeavesNoHalfItemInTheTrash) {
  ScopedTmpfs volume("64m");
  QUILLMERE_REQUIRE_TMPFS(volume);
  const Checksums source = source_checksums();
  std::vector<CrashPoint> points = copy_points;
  points.push_back(CrashPoint::SourceItemRemoved);
  const std::string uid = std::to_string(::getuid());
  const TrashDirectory trash{volume / (".Trash-" + uid), volume.path()};
  const std::size_t kills = for_every_kill_point(
      points,
      [&](const fs::path& temp) {
        fs::remove_all(trash.root);
        make_source_tree(trash.files() / "d");
        fs::create_directories(trash.info());
        EXPECT_TRUE(write_trash_record(trash, "d", (temp / "d").string(), trash_time_now()));
        return std::pair{FileOperation{trash.files() / "d", temp / "d", FileOperationKind::Move}, temp / "Trash"};
      },
      [&](const fs::path& temp) {
        const Checksums in_trash = tree_checksums(trash.files() / "d");
        const Checksums back = tree_checksums(temp / "d");
        EXPECT_TRUE(in_trash.empty() || in_trash == source) << "a half item is listed in the Trash";
        EXPECT_TRUE(back.empty() || back == source) << "a half item carries the real name";
        EXPECT_FALSE(in_trash.empty() && back.empty()) << "the item is lost";
        EXPECT_EQ(fs::exists(trash_record_path(trash, "d")), !in_trash.empty())
            << "the record does not follow its item";
        expect_no_temporary_names(trash.files());
        expect_no_temporary_names(temp);
      });
  EXPECT_GT(kills, 10u);
}

// Another program puts a link to a folder outside in the place of a folder
// the copy made: nothing is written through it, whether the copy runs on or
// is killed right after.
TEST(FaultMatrix, FolderOfTheCopyReplacedByALinkWritesNothingOutside) {
  const Checksums outside = outside_checksums();
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed after the swap" : "running on");
    TempFolder temp;
    make_source_tree(temp / "src");
    write_file(temp / "outside" / "keep.txt", "untouchable");
    const FileOperation copy{temp / "src", temp / "dst", FileOperationKind::Copy};
    auto run = [&] {
      bool swapped = false;
      const CancelFlag never{false};
      return execute_file_operation_with_outcome(
          copy, temp / "Trash", never,
          [&](FileOperationProgress p) {
            if (swapped) {
              if (killed) ::raise(SIGKILL);
              return;
            }
            if (p.current_path != temp / "src" / "sub" / "b.txt") return;
            swapped = true;
            for (const auto& name : names_in(temp.path())) {
              if (name.starts_with(".dst.zqm-partial-")) {
                fs::rename(temp / name / "sub", temp / "moved-away");
                fs::create_directory_symlink(temp / "outside", temp / name / "sub");
              }
            }
          },
          platform::run_on_helper_threads);
    };
    if (killed) {
      ASSERT_TRUE(testing::run_in_child([&] { (void)run(); }).killed);
    } else {
      auto outcome = run();
      ASSERT_FALSE(outcome);
      EXPECT_EQ(outcome.error().message().find("filesystem entry changed during copy; source retained: " +
                                               (temp / "dst" / "sub").string()),
                0u)
          << outcome.error().message();
      // What the copy made in its own folder, wherever that went, is gone,
      // and no hidden folder stays behind holding only the other program's
      // link.
      EXPECT_TRUE(fs::is_empty(temp / "moved-away"));
      EXPECT_EQ(outcome.error().message().find("could not be fully removed"), std::string::npos)
          << outcome.error().message();
    }
    (void)recover_interrupted_operations(temp / "Trash");
    EXPECT_EQ(tree_checksums(temp / "outside"), outside);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "dst")));
    expect_no_temporary_names(temp.path());
  }
}

// A full volume: the copy fails, the source and the old item stay whole.
TEST(FaultMatrix, FullVolumeFailsTheReplacementAndPutsTheOldItemBack) {
  TempFolder temp;
  ScopedTmpfs small("1m");
  QUILLMERE_REQUIRE_TMPFS(small);
  make_source_tree(temp / "src");
  make_old_tree(small / "dst");
  const Checksums source = tree_checksums(temp / "src");
  const Checksums old = tree_checksums(small / "dst");
  for (auto kind : {FileOperationKind::CopyReplacing, FileOperationKind::MoveReplacing}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const CancelFlag never{false};
    auto outcome = execute_file_operation_with_outcome({temp / "src", small / "dst", kind}, temp / "Trash", never, {},
                                                       platform::run_on_helper_threads);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().raw_os_error(), ENOSPC);
    EXPECT_EQ(tree_checksums(temp / "src"), source);
    EXPECT_EQ(tree_checksums(small / "dst"), old);
    EXPECT_EQ(names_in(small.path()), std::vector<std::string>{"dst"});
  }
}

}  // namespace
}  // namespace quillmere
