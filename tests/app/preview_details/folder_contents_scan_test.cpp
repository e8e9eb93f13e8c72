#include "native/preview_details/folder_info/folder_contents_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <sstream>

#include "core/support/temp_folder.h"
#include "platform/process_runner.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string run(std::vector<std::string> arguments) {
  auto outcome = platform::run_process(platform::ProcessRequest{.arguments = std::move(arguments)});
  EXPECT_TRUE(outcome && outcome->succeeded());
  return outcome ? outcome->standard_output : std::string();
}

// find's totals: what is not a folder with its size and 512-byte blocks, and
// the folders; a mounted folder is listed but not entered (-xdev).
NativeFolderContentsSummary find_totals(const fs::path& folder) {
  NativeFolderContentsSummary totals;
  std::istringstream files(
      run({"find", folder.string(), "-xdev", "-mindepth", "1", "!", "-type", "d", "-printf", "%s %b\\n"}));
  std::uint64_t size = 0, blocks = 0;
  while (files >> size >> blocks) {
    ++totals.file_count;
    totals.total_bytes += size;
    totals.allocated_bytes += blocks * 512;
  }
  const std::string folders = run({"find", folder.string(), "-xdev", "-mindepth", "1", "-type", "d"});
  totals.folder_count = static_cast<std::uint64_t>(std::count(folders.begin(), folders.end(), '\n'));
  totals.complete = true;
  return totals;
}

NativeFolderContentsSummary scan(const fs::path& folder,
                                 NativeFolderScanClock::time_point timer = NativeFolderScanClock::now(),
                                 int* progress_calls = nullptr) {
  std::atomic<bool> cancel = false;
  return native_scan_folder_contents(folder, cancel, timer, [&](const NativeFolderContentsSummary& so_far) {
    EXPECT_FALSE(so_far.complete);
    if (progress_calls) ++*progress_calls;
  });
}

TEST(FolderContentsScan, TotalsAgreeWithFind) {
  testing::TempFolder temp;
  const fs::path root = temp.folder("root");
  temp.file("root/a.txt", "hello");
  temp.file("root/docs/report.md", std::string(70000, 'r'));
  temp.file("root/docs/deeper/more/note.txt", std::string(4097, 'n'));
  temp.folder("root/empty");
  temp.file(fs::path("root") / std::string("bad-\xff\xfe-name"), "non-UTF-8");
  fs::create_directory_symlink(root / "docs", root / "link-to-docs");
  fs::create_symlink("/", root / "link-to-root");
  fs::create_symlink(root / "loop", root / "loop");
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  ::mknod((root / "null-device").c_str(), S_IFCHR | 0600, makedev(1, 3));  // where allowed
  const int fd = ::open((root / "sparse").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_EQ(::ftruncate(fd, 64 << 20), 0);
  ASSERT_EQ(::pwrite(fd, "x", 1, 1 << 20), 1);
  ::close(fd);
  temp.file("root/locked/secret.txt", "s");
  fs::permissions(root / "locked", fs::perms::none);
  const fs::path mounted = temp.folder("root/mounted");
  const bool mounted_tmpfs =
      ::system(("mount -t tmpfs -o size=4m quillmere-test " + mounted.string() + " 2>/dev/null").c_str()) == 0;
  if (mounted_tmpfs) temp.file("root/mounted/inside.bin", std::string(100000, 'i'));

  const auto ours = scan(root);
  const auto expected = find_totals(root);
  if (mounted_tmpfs) ::system(("umount " + mounted.string()).c_str());
  fs::permissions(root / "locked", fs::perms::owner_all);

  EXPECT_EQ(ours, expected);
  EXPECT_GE(ours.file_count, 8u);
  EXPECT_GT(ours.total_bytes, 64u << 20);      // the sparse file's logical size
  EXPECT_LT(ours.allocated_bytes, 32u << 20);  // ...on few blocks
}

// A tree wide and deep enough that every thread of the scan has folders of
// its own to list, uneven so that they run out of work at different times.
TEST(FolderContentsScan, TotalsOfAWideUnevenTreeAgreeWithFind) {
  testing::TempFolder temp;
  const fs::path root = temp.folder("wide");
  for (int top = 0; top < 24; ++top) {
    const std::string branch = "wide/branch-" + std::to_string(top);
    for (int file = 0; file < top * 3; ++file) {
      temp.file(branch + "/file-" + std::to_string(file), std::string(static_cast<std::size_t>(file * 37), 'w'));
    }
    std::string deeper = branch;
    for (int level = 0; level < top % 7; ++level) {
      deeper += "/level-" + std::to_string(level);
      temp.file(deeper + "/leaf.txt", std::string(static_cast<std::size_t>(level + 1), 'l'));
      temp.folder(deeper + "/empty");
    }
  }
  for (int run = 0; run < 5; ++run) EXPECT_EQ(scan(root), find_totals(root)) << "run " << run;
}

// One folder holds nearly everything: its names are shared out among the
// threads, and those that are folders (one of them mounted) are found and
// entered, or not, from whichever thread read them.
TEST(FolderContentsScan, TotalsOfOneHugeFolderAgreeWithFind) {
  testing::TempFolder temp;
  const fs::path root = temp.folder("huge");
  const fs::path big = temp.folder("huge/big");
  temp.file("huge/beside.txt", "beside");
  const int folder = ::open(big.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; i < 6000; ++i) {
    const int fd = ::openat(folder, ("file-" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_EQ(::ftruncate(fd, i % 5000), 0);
    ::close(fd);
  }
  ::close(folder);
  for (int i = 0; i < 40; ++i) temp.file("huge/big/sub-" + std::to_string(i) + "/inner/leaf", std::string(i, 'x'));
  const fs::path mounted = temp.folder("huge/big/mounted");
  const bool mounted_tmpfs =
      ::system(("mount -t tmpfs -o size=1m quillmere-test " + mounted.string() + " 2>/dev/null").c_str()) == 0;
  if (mounted_tmpfs) temp.file("huge/big/mounted/inside.bin", std::string(1000, 'i'));

  std::vector<NativeFolderContentsSummary> runs;
  for (int run = 0; run < 3; ++run) runs.push_back(scan(root));
  const auto expected = find_totals(root);
  if (mounted_tmpfs) ::system(("umount " + mounted.string()).c_str());
  EXPECT_EQ(expected.file_count, 6000u + 40 + 1);
  for (const auto& ours : runs) EXPECT_EQ(ours, expected);
}

// A folder removed after it was seen and before it is listed is counted as
// seen, with nothing inside it; the scan goes on and is complete.
TEST(FolderContentsScan, AFolderThatVanishesMidScanIsCountedEmpty) {
  testing::TempFolder temp;
  const fs::path root = temp.folder("tree");
  temp.file("tree/kept/a.txt", "aaa");
  temp.file("tree/gone/deeper/b.txt", "bb");
  temp.file("tree/gone/c.txt", "c");
  std::atomic<bool> cancel = false;
  // The first report comes after the first folder listed, the top one,
  // before any thread has taken its sub-folders.
  auto timer = NativeFolderScanClock::now() - 1s;
  int reports = 0;
  const auto totals = native_scan_folder_contents(root, cancel, timer, [&](const NativeFolderContentsSummary&) {
    if (reports++ == 0) fs::remove_all(root / "gone");
  });
  EXPECT_GE(reports, 1);
  EXPECT_EQ(totals, (NativeFolderContentsSummary{.file_count = 1,
                                                 .folder_count = 2,
                                                 .total_bytes = 3,
                                                 .allocated_bytes = totals.allocated_bytes,
                                                 .complete = true}));
}

TEST(FolderContentsScan, EmptyMissingAndTenThousandLevelsDeep) {
  testing::TempFolder temp;
  const NativeFolderContentsSummary nothing{0, 0, 0, 0, true};
  EXPECT_EQ(scan(temp.folder("empty")), nothing);
  EXPECT_EQ(scan(temp / "missing"), nothing);
  EXPECT_EQ(scan(temp.file("a-file", "x")), nothing);

  // A chain of 10,000 folders: its paths are far beyond the system's limit.
  const fs::path deep = temp.folder("deep");
  int fd = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 0; level < 10000; ++level) {
    ASSERT_EQ(::mkdirat(fd, "d", 0700), 0);
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  const int file = ::openat(fd, "bottom.txt", O_CREAT | O_WRONLY, 0600);
  ASSERT_EQ(::write(file, "bottom", 6), 6);
  ::close(file);
  ::close(fd);

  const auto totals = scan(deep);
  EXPECT_EQ(totals.folder_count, 10000u);
  EXPECT_EQ(totals.file_count, 1u);
  EXPECT_EQ(totals.total_bytes, 6u);
  EXPECT_TRUE(totals.complete);
  ASSERT_EQ(::system(("rm -rf " + (deep / "d").string()).c_str()), 0);
}

TEST(FolderContentsScan, CancelAndProgress) {
  testing::TempFolder temp;
  for (int i = 0; i < 5; ++i) temp.file("tree/f" + std::to_string(i) + "/file.txt", "12345");

  std::atomic<bool> cancel = true;
  auto timer = NativeFolderScanClock::now();
  const auto stopped = native_scan_folder_contents(temp / "tree", cancel, timer, {});
  EXPECT_FALSE(stopped.complete);
  EXPECT_EQ(stopped.file_count + stopped.folder_count, 0u);

  // A scan that ends within the interval reports no progress, only its end.
  int calls = 0;
  EXPECT_EQ(scan(temp / "tree", NativeFolderScanClock::now(), &calls).file_count, 5u);
  EXPECT_EQ(calls, 0);
  // Once the interval has passed, the next listed folder reports, and the
  // timer starts again.
  calls = 0;
  EXPECT_EQ(scan(temp / "tree", NativeFolderScanClock::now() - 1s, &calls).folder_count, 5u);
  EXPECT_EQ(calls, 1);

  // Cancelled while the threads are at work: the scan still returns, with
  // what was counted until then.
  for (int i = 0; i < 200; ++i) temp.file("tree/many/f" + std::to_string(i) + "/file.txt", "12345");
  std::atomic<bool> cancel_midway = false;
  timer = NativeFolderScanClock::now() - 1s;
  const auto midway = native_scan_folder_contents(temp / "tree", cancel_midway, timer,
                                                  [&](const NativeFolderContentsSummary&) { cancel_midway = true; });
  EXPECT_FALSE(midway.complete);
  EXPECT_LT(midway.file_count, 205u);
}

}  // namespace
}  // namespace quillmere::native
