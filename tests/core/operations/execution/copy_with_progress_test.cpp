#include "operations/execution/copy_with_progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <vector>

#include "core/support/file_fixtures.h"
#include "core/support/processes.h"
#include "platform/background_job.h"
#include "platform/file_system.h"
#include "platform/processor_count.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::tree_snapshot;
using testing::write_file;

struct Recorder {
  std::vector<FileOperationProgress> reports;
  ProgressCallback callback() {
    return [this](FileOperationProgress p) { reports.push_back(std::move(p)); };
  }
};

// src/ with b, A, a, sub/inner.txt and a dangling link.
void make_small_tree(const fs::path& root) {
  write_file(root / "b", "bee");
  write_file(root / "A", "upper");
  write_file(root / "a", "lower");
  write_file(root / "sub" / "inner.txt", std::string(3000, 'x'));
  fs::create_symlink("../missing-target", root / "sub" / "dangling");
}

TEST(CopyWithProgress, CopiesTreeInByteOrderWithLinksAndReportsEveryItem) {
  TempFolder temp;
  make_small_tree(temp / "src");
  CancelFlag cancel{false};
  Recorder recorder;
  auto plan = copy_path_with_progress(temp / "src", temp / "dst", cancel, recorder.callback());
  ASSERT_TRUE(plan) << plan.error().message();

  EXPECT_EQ(tree_snapshot(temp / "dst"), tree_snapshot(temp / "src"));
  EXPECT_EQ(fs::read_symlink(temp / "dst" / "sub" / "dangling"), "../missing-target");

  std::vector<std::string> file_order;
  for (const auto& entry : plan->files) file_order.push_back(fs::relative(entry.source, temp / "src").string());
  EXPECT_EQ(file_order, (std::vector<std::string>{"A", "a", "b", "sub/dangling", "sub/inner.txt"}));
  ASSERT_EQ(plan->directories.size(), 2u);
  EXPECT_EQ(plan->total_bytes, 3u + 5 + 5 + 3000);
  for (const auto& entry : plan->files) EXPECT_TRUE(entry.copied_metadata.has_value());

  ASSERT_FALSE(recorder.reports.empty());
  const auto& last = recorder.reports.back();
  EXPECT_EQ(last.total_items, 7u);
  EXPECT_EQ(last.completed_items, 7u);
  EXPECT_EQ(last.completed_bytes, plan->total_bytes);
  EXPECT_EQ(last.current_path, temp / "src");
}

TEST(CopyWithProgress, EmptyFolderIsOneItemWithoutBytes) {
  TempFolder temp;
  fs::create_directory(temp / "empty");
  CancelFlag cancel{false};
  Recorder recorder;
  ASSERT_TRUE(copy_path_with_progress(temp / "empty", temp / "copy", cancel, recorder.callback()));
  EXPECT_EQ(recorder.reports.back().total_items, 1u);
  EXPECT_EQ(recorder.reports.back().completed_items, 1u);
  EXPECT_EQ(recorder.reports.back().total_bytes, 0u);
  EXPECT_TRUE(fs::is_directory(temp / "copy"));
}

TEST(CopyWithProgress, KeepsModesAndTimesOfReadOnlyFoldersAndFiles) {
  TempFolder temp;
  write_file(temp / "src" / "locked" / "note.txt", "kept");
  write_file(temp / "src" / "run.sh", "#!/bin/sh\n");
  ::chmod((temp / "src" / "run.sh").c_str(), 04755);
  const struct timeval old_times[2] = {{1'000'000'000, 0}, {1'100'000'000, 500'000}};
  ::utimes((temp / "src" / "locked" / "note.txt").c_str(), old_times);
  ::utimes((temp / "src" / "locked").c_str(), old_times);
  ::chmod((temp / "src" / "locked").c_str(), 0555);

  CancelFlag cancel{false};
  ASSERT_TRUE(copy_path_with_progress(temp / "src", temp / "dst", cancel, {}));
  struct stat locked {
  }, note{}, script{};
  ASSERT_EQ(::lstat((temp / "dst" / "locked").c_str(), &locked), 0);
  ASSERT_EQ(::lstat((temp / "dst" / "locked" / "note.txt").c_str(), &note), 0);
  ASSERT_EQ(::lstat((temp / "dst" / "run.sh").c_str(), &script), 0);
  EXPECT_EQ(locked.st_mode & 07777, 0555u);
  EXPECT_EQ(locked.st_mtim.tv_sec, 1'100'000'000);
  EXPECT_EQ(note.st_mtim.tv_sec, 1'100'000'000);
  EXPECT_EQ(note.st_mtim.tv_nsec, 500'000'000);
  EXPECT_EQ(script.st_mode & 07777, 04755u);
  EXPECT_EQ(read_file(temp / "dst" / "locked" / "note.txt"), "kept");
}

// A cancel raised from inside any report but the very last fails the copy
// and leaves nothing behind; the final report comes after the last check.
// On the calling thread and on lent helper threads alike.
TEST(CopyWithProgress, CancelAtEveryReportRollsBackCompletely) {
  TempFolder temp;
  make_small_tree(temp / "src");
  const auto source_before = tree_snapshot(temp / "src");
  for (const bool on_helpers : {false, true}) {
    SCOPED_TRACE(on_helpers ? "on helper threads" : "on the calling thread");
    CopyOptions options;
    if (on_helpers) options.helpers = platform::run_on_helper_threads;
    CancelFlag never{false};
    Recorder full_run;
    ASSERT_TRUE(copy_path_with_options(temp / "src", temp / "probe", never, full_run.callback(), options));
    fs::remove_all(temp / "probe");
    const std::size_t report_count = full_run.reports.size();
    ASSERT_GT(report_count, 10u);

    for (std::size_t cancel_at = 1; cancel_at <= report_count; ++cancel_at) {
      SCOPED_TRACE("cancel at report " + std::to_string(cancel_at) + " of " + std::to_string(report_count));
      CancelFlag cancel{false};
      std::size_t seen = 0;
      auto result = copy_path_with_options(
          temp / "src", temp / "dst", cancel,
          [&](FileOperationProgress) {
            if (++seen == cancel_at) cancel.store(true);
          },
          options);
      if (cancel_at < report_count) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), ErrorKind::Interrupted);
        EXPECT_EQ(result.error().message(), "file operation cancelled");
        EXPECT_EQ(testing::names_in(temp.path()), std::vector<std::string>{"src"});
      } else {
        ASSERT_TRUE(result);
        EXPECT_EQ(tree_snapshot(temp / "dst"), source_before);
        fs::remove_all(temp / "dst");
      }
      EXPECT_EQ(tree_snapshot(temp / "src"), source_before);
    }
  }
}

// Folders of files of many sizes (one of several chunks) and links, enough
// for every helper thread to copy a share.
void make_wide_tree(const fs::path& root) {
  for (int folder = 0; folder < 6; ++folder) {
    const fs::path dir = root / ("folder-" + std::to_string(folder));
    for (int file = 0; file < 30; ++file) {
      write_file(dir / ("file-" + std::to_string(file)), std::string(static_cast<std::size_t>(file * 131), 'a' + file));
    }
    fs::create_symlink("file-0", dir / "link");
  }
  std::string big(3 * 1024 * 1024 + 5, '\0');
  for (std::size_t k = 0; k < big.size(); ++k) big[k] = static_cast<char>((k * 2654435761u) >> 11);
  write_file(root / "folder-3" / "big.bin", big);
}

// The threads share one progress record: its counts only grow, and the last
// report accounts for every item and byte.
TEST(CopyWithProgress, OnHelperThreadsCopiesEveryFileAndTheReportsAddUp) {
  TempFolder temp;
  make_wide_tree(temp / "src");
  CancelFlag cancel{false};
  Recorder recorder;
  CopyOptions options;
  std::size_t shares_asked = 0;
  options.helpers = [&](std::size_t shares, const std::function<void(std::size_t)>& share) {
    shares_asked = shares;
    platform::run_on_helper_threads(shares, share);
  };
  auto plan = copy_path_with_options(temp / "src", temp / "dst", cancel, recorder.callback(), options);
  ASSERT_TRUE(plan) << plan.error().message();
  // A process given one processor copies on the calling thread alone.
  EXPECT_EQ(shares_asked > 1, platform::usable_processor_count() > 1);
  EXPECT_EQ(tree_snapshot(temp / "dst"), tree_snapshot(temp / "src"));
  for (const auto& entry : plan->files) EXPECT_TRUE(entry.copied_metadata.has_value()) << entry.source;

  std::uint64_t items = 0, bytes = 0;
  for (const auto& report : recorder.reports) {
    EXPECT_GE(report.completed_items, items);
    EXPECT_GE(report.completed_bytes, bytes);
    EXPECT_LE(report.current_item_completed_bytes, report.current_item_bytes);
    items = report.completed_items;
    bytes = report.completed_bytes;
  }
  const auto& last = recorder.reports.back();
  EXPECT_EQ(last.total_items, 6u * 31 + 1 + 1 + 6);
  EXPECT_EQ(last.completed_items, last.total_items);
  EXPECT_EQ(last.completed_bytes, plan->total_bytes);
}

// Where a caller's threads run out and its shares run one after another on
// the calling thread, the copy still ends, whole: the share that flushes the
// volume beside the writers comes after them and does not wait for writers
// that never run at the same time.
TEST(CopyWithProgress, SharesRunOneAfterAnotherStillCopyTheWholeTree) {
  if (platform::usable_processor_count() < 2) GTEST_SKIP() << "one processor copies on the calling thread";
  TempFolder temp;
  make_wide_tree(temp / "src");
  std::vector<std::size_t> shares_asked;
  CopyOptions options;
  options.helpers = [&](std::size_t shares, const std::function<void(std::size_t)>& share) {
    shares_asked.push_back(shares);
    for (std::size_t index = 0; index < shares; ++index) share(index);
  };
  CancelFlag cancel{false};
  Recorder recorder;
  auto plan = copy_path_with_options(temp / "src", temp / "dst", cancel, recorder.callback(), options);
  ASSERT_TRUE(plan) << plan.error().message();
  EXPECT_EQ(tree_snapshot(temp / "dst"), tree_snapshot(temp / "src"));
  ASSERT_EQ(shares_asked.size(), 1u);
  const std::size_t writers = std::min<std::size_t>(4, platform::usable_processor_count());
  const auto outer = platform::open_directory(temp.path());
  ASSERT_TRUE(outer);
  EXPECT_EQ(shares_asked[0], writers + (platform::volume_flush_covers_every_file(outer->get()) ? 1 : 0));
}

// The plan's items, depth first and in byte order within each folder, as
// the copy must list them.
void list_depth_first(const fs::path& folder, const fs::path& root, std::vector<std::string>& files) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    if (fs::is_directory(fs::symlink_status(folder / name))) {
      list_depth_first(folder / name, root, files);
    } else {
      files.push_back(fs::relative(folder / name, root).string());
    }
  }
}

// Planning is reported at every 128th planned entry of the whole tree (the
// top folder is the first), with the bytes of the files found so far.
TEST(CopyWithProgress, PlanningIsReportedAtEvery128thEntryWithTheBytesSoFar) {
  const struct Case {
    const char* name;
    const char* folder;  // where the 10-byte files lie below the top
    int files;
    std::map<std::uint64_t, std::uint64_t> reports;  // entries so far → bytes so far
  } cases[] = {
      {"one folder", "", 300, {{128, 127 * 10}, {256, 255 * 10}}},
      {"a folder inside", "inner", 200, {{128, 126 * 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    for (int file = 0; file < c.files; ++file) {
      write_file(temp / "src" / c.folder / ("f-" + std::to_string(file)), "0123456789");
    }
    CancelFlag cancel{false};
    Recorder recorder;
    auto plan = copy_path_with_progress(temp / "src", temp / "dst", cancel, recorder.callback());
    ASSERT_TRUE(plan) << plan.error().message();
    const std::uint64_t planned = plan->directories.size() + plan->files.size();
    std::map<std::uint64_t, std::uint64_t> reports;
    for (const auto& report : recorder.reports) {
      if (report.total_items == 0 || report.total_items >= planned) continue;
      reports[report.total_items] = report.total_bytes;
      EXPECT_EQ(report.completed_items, 0u);
      EXPECT_EQ(report.completed_bytes, 0u);
      ASSERT_TRUE(report.current_path);
      EXPECT_EQ(report.current_path->parent_path(), *c.folder ? temp / "src" / c.folder : temp / "src");
    }
    EXPECT_EQ(reports, c.reports);
  }
}

// A folder large enough to have its names' statuses read on the helper
// threads comes out planned as one thread would plan it: every item, in byte
// order, a sub-folder's items where its name falls, and the planning reported
// as the items are found, not once for the whole folder. Where two of its names
// are mount points of a move, the one refused is the first the folder lists.
TEST(CopyWithProgress, ALargeFolderPlannedOnTheHelperThreadsKeepsTheOrderAndTheFirstRefusal) {
  TempFolder temp;
  const fs::path big = temp / "src" / "big";
  for (int file = 0; file < 600; ++file) write_file(big / ("f-" + std::to_string(file)), std::to_string(file));
  write_file(big / "m" / "x", "inner");
  write_file(temp / "src" / "a", "alpha");
  CopyOptions options;
  std::size_t most_shares = 0;
  options.helpers = [&](std::size_t shares, const std::function<void(std::size_t)>& share) {
    most_shares = std::max(most_shares, shares);
    platform::run_on_helper_threads(shares, share);
  };
  CancelFlag cancel{false};
  Recorder recorder;
  auto plan = copy_path_with_options(temp / "src", temp / "dst", cancel, recorder.callback(), options);
  ASSERT_TRUE(plan) << plan.error().message();
  EXPECT_EQ(most_shares > 1, platform::usable_processor_count() > 1);
  std::set<std::uint64_t> counts_while_planning;
  for (const auto& report : recorder.reports) {
    if (report.total_items > 0 && report.total_items < recorder.reports.back().total_items) {
      counts_while_planning.insert(report.total_items);
    }
  }
  EXPECT_GE(counts_while_planning.size(), 600u / 128);
  std::vector<std::string> expected, planned;
  list_depth_first(temp / "src", temp / "src", expected);
  for (const auto& entry : plan->files) planned.push_back(fs::relative(entry.source, temp / "src").string());
  EXPECT_EQ(planned, expected);
  ASSERT_EQ(plan->directories.size(), 3u);
  EXPECT_EQ(plan->directories[2].source, big / "m");
  EXPECT_EQ(tree_snapshot(temp / "dst"), tree_snapshot(temp / "src"));

  // Two names far apart in the folder's own order (a name keeps its place
  // there when a folder takes it), so that different threads meet them.
  std::vector<fs::path> listed;
  for (const auto& entry : fs::directory_iterator(big)) {
    if (entry.path().filename() != "m") listed.push_back(entry.path());
  }
  const fs::path first_listed = listed[listed.size() / 6];
  fs::create_directories(temp / "elsewhere");
  std::vector<testing::ScopedMount> mounts;
  for (const fs::path& point : {listed[listed.size() * 5 / 6], first_listed}) {
    fs::remove(point);
    fs::create_directory(point);
    mounts.push_back(testing::ScopedMount::bind(temp / "elsewhere", point));
    if (!mounts.back().mounted()) GTEST_SKIP() << mounts.back().skip_reason();
  }
  options.stay_on_device = true;
  auto refused = copy_path_with_options(temp / "src", temp / "moved", cancel, nullptr, options);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "folder contains a mounted volume: " + first_listed.string());
  EXPECT_FALSE(fs::exists(temp / "moved"));
}

// One thread's file fails (its source changes, or the copy is cancelled
// while it starts): the other threads stop at their next file, the error is
// that thread's, and everything any of them made is gone again.
TEST(CopyWithProgress, AFailureOnOneHelperThreadStopsTheOthersAndRollsBackEverything) {
  struct Case {
    const char* name;
    void (*fail)(const fs::path& file, CancelFlag& cancel);
    const char* message;  // the path of the file follows
  };
  const Case cases[] = {
      {"source grows", [](const fs::path& f, CancelFlag&) { std::ofstream(f, std::ios::app) << "more"; },
       "filesystem entry changed during copy; source retained: "},
      {"cancelled", [](const fs::path&, CancelFlag& cancel) { cancel.store(true); }, "file operation cancelled"},
  };
  // The copy runs on at most this many threads.
  constexpr std::uint64_t copy_threads = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    make_wide_tree(temp / "src");
    const auto source_before = tree_snapshot(temp / "src");
    // The second file of the first batch a thread takes.
    const fs::path target = temp / "src" / "folder-0" / "file-1";
    CancelFlag cancel{false};
    CopyOptions options;
    options.helpers = platform::run_on_helper_threads;
    bool failed = false;
    std::uint64_t total_files = 0, completed_at_failure = 0, completed_after_failure = 0;
    auto result = copy_path_with_options(
        temp / "src", temp / "dst", cancel,
        [&](FileOperationProgress p) {
          total_files = p.total_items;
          if (failed) completed_after_failure = std::max(completed_after_failure, p.completed_items);
          if (!failed && p.current_path == target && p.current_item_completed_bytes == 0 && p.total_items > 0) {
            failed = true;
            completed_at_failure = p.completed_items;
            completed_after_failure = p.completed_items;
            c.fail(target, cancel);
          }
        },
        options);
    ASSERT_TRUE(failed);
    ASSERT_FALSE(result);
    const bool cancelled = std::string_view(c.message) == "file operation cancelled";
    EXPECT_EQ(result.error().message(), cancelled ? std::string(c.message) : c.message + target.string());
    if (cancelled) {
      // Every thread reads the flag before each file: the others finish at
      // most the file each had in hand. (How far the threads had got before
      // the failing one reached its file depends on the scheduler.)
      EXPECT_LE(completed_after_failure, completed_at_failure + (copy_threads - 1));
      EXPECT_EQ(tree_snapshot(temp / "src"), source_before);
    } else {
      // The failing thread finds the change only when its file is copied,
      // so the others go on until then, but not to the end.
      EXPECT_LT(completed_after_failure, total_files);
    }
    EXPECT_EQ(testing::names_in(temp.path()), std::vector<std::string>{"src"});
  }
}

// The source is changed from inside the progress callback when the named
// file starts, or once its bytes have been read (the stream copy reports
// them before it finishes the file); the copy fails naming what changed and
// removes its work. A file put in place of the source after it was read
// holds the same bytes: only its identity tells it apart.
TEST(CopyWithProgress, SourceChangingDuringCopyFailsAndRollsBack) {
  struct Case {
    const char* name;
    const char* changed_file;  // relative to src
    bool after_read;
    void (*change)(const fs::path& file);
  };
  auto grow = [](const fs::path& f) { std::ofstream(f, std::ios::app) << "more"; };
  auto replace = [](const fs::path& f) {
    const std::string bytes = read_file(f);
    fs::remove(f);
    write_file(f, bytes);
  };
  const Case cases[] = {
      {"file grows", "b", false, grow},
      {"file shrinks", "sub/inner.txt", false, [](const fs::path& f) { fs::resize_file(f, 10); }},
      {"file replaced", "a", false, replace},
      {"file grows after it was read", "sub/inner.txt", true, grow},
      {"file replaced after it was read", "a", true, replace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    make_small_tree(temp / "src");
    const fs::path target = temp / "src" / c.changed_file;
    CancelFlag cancel{false};
    bool changed = false;
    auto result = copy_path_with_progress(temp / "src", temp / "dst", cancel, [&](FileOperationProgress p) {
      if (changed || p.current_path != target || p.total_items == 0 || p.current_item_bytes == 0) return;
      const std::uint64_t read = c.after_read ? p.current_item_bytes : 0;
      if (p.current_item_completed_bytes != read) return;
      changed = true;
      c.change(target);
    });
    ASSERT_TRUE(changed);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::Other);
    EXPECT_EQ(result.error().message(), "filesystem entry changed during copy; source retained: " + target.string());
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "dst")));
  }
}

// Another program puts a folder of its own, holding the same files, in place
// of a folder of the source while its files are copied: before the first of
// them is read, or after (when the files already read came from the planned
// folder). Either way the copy names the folder and removes its work.
TEST(CopyWithProgress, SourceFolderReplacedDuringCopyFailsAndRollsBack) {
  for (const char* started : {"f1", "f2"}) {
    SCOPED_TRACE(started);
    TempFolder temp;
    write_file(temp / "src" / "a", "alpha");
    write_file(temp / "src" / "sub" / "f1", "one");
    write_file(temp / "src" / "sub" / "f2", "two");
    const fs::path folder = temp / "src" / "sub";
    CancelFlag cancel{false};
    bool replaced = false;
    auto result = copy_path_with_progress(temp / "src", temp / "dst", cancel, [&](FileOperationProgress p) {
      if (replaced || p.current_path != folder / started || p.current_item_completed_bytes != 0) return;
      replaced = true;
      fs::rename(folder, temp / "planned-sub");
      fs::create_directory(folder);
      for (const char* name : {"f1", "f2"}) fs::copy_file(temp / "planned-sub" / name, folder / name);
    });
    ASSERT_TRUE(replaced);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "filesystem entry changed during copy; source retained: " + folder.string());
    EXPECT_EQ(testing::names_in(temp.path()), (std::vector<std::string>{"planned-sub", "src"}));
  }
}

// Another program swaps a planned file for a named pipe: opening it must not
// wait for a writer that never comes (a cancel could not stop that wait).
TEST(CopyWithProgress, FileSwappedForAPipeFailsWithoutWaiting) {
  TempFolder temp;
  write_file(temp / "src" / "a", "alpha");
  const fs::path target = temp / "src" / "a";
  CancelFlag cancel{false};
  bool swapped = false;
  auto copying = std::async(std::launch::async, [&] {
    return copy_path_with_progress(temp / "src", temp / "dst", cancel, [&](FileOperationProgress p) {
      if (!swapped && p.current_path == target && p.current_item_bytes > 0) {
        swapped = true;
        fs::remove(target);
        ::mkfifo(target.c_str(), 0644);
      }
    });
  });
  const bool finished = copying.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  if (!finished) {
    // Lets a stuck open return, so that the test ends either way.
    const int writer = ::open(target.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  auto result = copying.get();
  EXPECT_TRUE(finished) << "the copy waited on the named pipe";
  ASSERT_TRUE(swapped);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "filesystem entry changed during copy; source retained: " + target.string());
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "dst")));
}

TEST(CopyWithProgress, NamedPipeInTreeIsRefusedAndNothingRemains) {
  TempFolder temp;
  make_small_tree(temp / "src");
  ASSERT_EQ(::mkfifo((temp / "src" / "sub" / "pipe").c_str(), 0644), 0);
  CancelFlag cancel{false};
  auto result = copy_path_with_progress(temp / "src", temp / "dst", cancel, {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::Unsupported);
  EXPECT_EQ(result.error().message(), "cannot copy a special filesystem entry");
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "dst")));
}

// The copy is made under a temporary hidden name beside its destination.
fs::path copy_in_progress(const fs::path& folder, const std::string& name) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string found = entry.path().filename().string();
    if (found.starts_with("." + name + ".zqm-partial-")) return entry.path();
  }
  return {};
}

TEST(CopyWithProgress, RollbackLeavesWhatOthersPutIntoTheCopy) {
  TempFolder temp;
  make_small_tree(temp / "src");
  CancelFlag cancel{false};
  fs::path partial;
  auto result = copy_path_with_progress(temp / "src", temp / "dst", cancel, [&](FileOperationProgress p) {
    // While the last file is being copied, another program drops a file
    // into the copied folder, then the user cancels.
    if (p.current_path == temp / "src" / "sub" / "inner.txt" && partial.empty()) {
      partial = copy_in_progress(temp.path(), "dst");
      write_file(partial / "sub" / "foreign", "not ours");
      cancel.store(true);
    }
  });
  ASSERT_FALSE(result);
  ASSERT_FALSE(partial.empty());
  EXPECT_EQ(result.error().kind(), ErrorKind::Other);
  EXPECT_EQ(result.error().message().find("file operation cancelled; incomplete copy could not be fully removed: " +
                                          (partial / "sub").string() + ": "),
            0u)
      << result.error().message();
  EXPECT_EQ(read_file(partial / "sub" / "foreign"), "not ours");
  EXPECT_FALSE(fs::exists(partial / "a"));
  EXPECT_FALSE(fs::exists(partial / "sub" / "inner.txt"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "dst")));  // nothing carries the real name
}

// Another program replaces a folder of the copy with a folder of its own
// while the files are copied: that folder is not given the source's mode,
// and the copy fails instead of reporting a tree that is not its own.
TEST(CopyWithProgress, FolderReplacedInTheCopyIsNotGivenTheSourcesMetadata) {
  TempFolder temp;
  write_file(temp / "src" / "sub" / "f", "data");
  ASSERT_EQ(::chmod((temp / "src" / "sub").c_str(), 0500), 0);
  CancelFlag cancel{false};
  bool replaced = false;
  fs::path partial;
  auto result = copy_path_with_progress(temp / "src", temp / "dst", cancel, [&](FileOperationProgress p) {
    if (!replaced && p.current_path == temp / "src" / "sub" / "f") {
      replaced = true;
      partial = copy_in_progress(temp.path(), "dst");
      fs::rename(partial / "sub", temp / "ours-moved-away");
      fs::create_directory(partial / "sub");
      ::chmod((partial / "sub").c_str(), 0750);
    }
  });
  ::chmod((temp / "src" / "sub").c_str(), 0700);
  ASSERT_TRUE(replaced);
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().message().find("filesystem entry changed during copy; source retained: " +
                                          (temp / "dst" / "sub").string()),
            std::string::npos);
  struct stat foreign {};
  ASSERT_EQ(::lstat((partial / "sub").c_str(), &foreign), 0);
  EXPECT_EQ(foreign.st_mode & 07777, 0750u);
  EXPECT_TRUE(fs::is_empty(partial / "sub"));
  // The file the copy made went into its own folder, wherever that is now.
  EXPECT_TRUE(fs::is_empty(temp / "ours-moved-away"));
}

TEST(CopyWithProgress, ExistingDestinationIsNeverTouched) {
  TempFolder temp;
  write_file(temp / "src.txt", "new");
  write_file(temp / "dst.txt", "old");
  CancelFlag cancel{false};
  auto result = copy_path_with_progress(temp / "src.txt", temp / "dst.txt", cancel, {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::AlreadyExists);
  EXPECT_EQ(read_file(temp / "dst.txt"), "old");
}

TEST(CopyWithProgress, RenamedMoveReportsOneItemWithItsSize) {
  TempFolder temp;
  write_file(temp / "five", "12345");
  fs::create_directory(temp / "folder");
  Recorder recorder;
  report_renamed_operation_progress(temp / "x", temp / "five", recorder.callback());
  report_renamed_operation_progress(temp / "y", temp / "folder", recorder.callback());
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_EQ(recorder.reports[0].completed_items, 1u);
  EXPECT_EQ(recorder.reports[0].total_bytes, 5u);
  EXPECT_EQ(recorder.reports[0].current_item_completed_bytes, 5u);
  EXPECT_EQ(recorder.reports[1].total_bytes, 0u);
}

}  // namespace
}  // namespace quillmere

namespace quillmere {
namespace {

// As an ordinary user (root ignores modes), a copy of read-only folders
// cancelled after their modes were set still removes everything it made:
// the rollback opens its own folders up again first.
TEST(CopyWithProgress, CancelledCopyOfReadOnlyFoldersLeavesNothingAsAnOrdinaryUser) {
  auto cancel_late = [](const std::filesystem::path& temp) {
    CancelFlag cancel{false};
    std::uint64_t folders_done = 0;
    auto result = copy_path_with_progress(temp / "src", temp / "dst", cancel, [&](FileOperationProgress p) {
      // The top folder is finished last: its report is the place to cancel.
      if (p.current_path == temp / "src" && p.completed_items == p.total_items && p.total_items > 0 &&
          ++folders_done == 1) {
        cancel.store(true);
      }
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "file operation cancelled");
    EXPECT_EQ(testing::names_in(temp), (std::vector<std::string>{"src"}));
  };
  if (testing::is_unprivileged_part()) return cancel_late(testing::unprivileged_part_folder());

  testing::TempFolder temp;
  testing::write_file(temp / "src" / "locked" / "deeper" / "note.txt", "kept");
  ::chmod((temp / "src" / "locked" / "deeper" / "note.txt").c_str(), 0444);
  ::chmod((temp / "src" / "locked" / "deeper").c_str(), 0555);
  ::chmod((temp / "src" / "locked").c_str(), 0500);
  ::chmod((temp / "src").c_str(), 0555);
  const int status = testing::run_unprivileged_part(temp.path(), cancel_late);
  if (status < 0) GTEST_SKIP() << "setpriv is not installed";
  EXPECT_EQ(status, 0) << "the unprivileged part failed";
  testing::open_up_tree(temp / "src");
}

}  // namespace
}  // namespace quillmere
