// 7z files whose headers or data lie: a header that does not add up is
// refused before anything is written, memory stays within what the archive
// can hold, and damaged data leaves the same files with threads or without,
// the error naming the member.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "archives/plans/archive_plans.h"
#include "archives/random_access_source.h"
#include "archives/seven_zip_archive.h"
#include "archives/seven_zip_folder_reader.h"
#include "archives/seven_zip_names.h"
#include "core/archives/archive_test_support.h"
#include "core/archives/lent_threads.h"
#include "core/archives/seven_zip_crafting.h"
#include "core/support/processes.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::CraftedFile;
using testing::CraftedFolder;
using testing::crafted_seven_zip;
using testing::find_tool;
using testing::LentThreads;
using testing::lzma2_folder;
using testing::read_file;
using testing::run_tool;
using testing::stored_folder;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

std::string numbered_lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + " of the second file\n";
  return text;
}

// The archive extracted one by one and on threads: what each left and said.
struct BothWays {
  std::vector<std::vector<std::string>> left;
  std::vector<std::string> errors;  // "" for a success
};
BothWays extract_both_ways(const fs::path& archive, LentThreads& threads) {
  BothWays both;
  const CancelFlag never{false};
  for (bool lent : {false, true}) {
    auto plan = SevenZipExtractPlan::for_archive(archive);
    EXPECT_TRUE(plan);
    if (!plan) return both;
    auto extracted = lent ? plan->execute(never, {}, threads.workers()) : plan->execute();
    both.errors.push_back(extracted ? "" : extracted.error().message());
    both.left.push_back(fs::exists(plan->destination) ? tree_listing(plan->destination)
                                                      : std::vector<std::string>{"(no folder)"});
    std::error_code ignored;
    fs::remove_all(plan->destination, ignored);
  }
  return both;
}

TEST(SevenZipHostile, AHeaderThatDoesNotAddUpIsRefusedBeforeAnythingIsWritten) {
  TempFolder tmp;
  LentThreads threads;
  // The same four files, headers told the truth: 7-Zip and both our ways read them.
  const std::vector<std::string> texts{"first file\n", "second file, a little longer\n", "third\n", "fourth and last\n"};
  std::vector<CraftedFolder> one_each;
  for (const std::string& text : texts) one_each.push_back(stored_folder({text}));
  write_file(tmp / "honest.7z",
             crafted_seven_zip(one_each, {{"d/a.txt"}, {"d/b.txt"}, {"d/c.txt"}, {"d/e.txt"}}));
  auto tool = find_tool({"7zz", "7z"});
  ASSERT_TRUE(tool) << "7zz is not installed (scripts/setup.sh installs it)";
  const auto tested = run_tool({*tool, "t", (tmp / "honest.7z").string()});
  EXPECT_EQ(tested.status, 0) << tested.output;
  const BothWays honest = extract_both_ways(tmp / "honest.7z", threads);
  EXPECT_EQ(honest.errors, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(honest.left[0], (std::vector<std::string>{"d/", "d/a.txt", "d/b.txt", "d/c.txt", "d/e.txt"}));

  // 7-Zip's own archives of chained coders (BCJ2's four streams among them),
  // PPMd, and data encrypted under plain names pass the same checks.
  for (std::size_t i = 0; i < texts.size(); ++i) write_file(tmp / "src" / "d" / ("f" + std::to_string(i)), texts[i]);
  write_file(tmp / "src" / "d" / "program.exe", std::string(5000, '\xE8') + numbered_lines(200));
  const std::vector<std::vector<std::string>> methods{
      {"-mf=BCJ2"},
      {"-m0=PPMd"},
      {"-m0=BCJ", "-m1=LZMA"},
      {"-psecret", "-mhe=off"},
      {"-ms=off", "-m0=Copy"},
  };
  for (const auto& method : methods) {
    SCOPED_TRACE(method.front());
    const fs::path made = tmp / "made.7z";
    std::vector<std::string> command{*tool, "a", "-t7z", made.string(), "d"};
    command.insert(command.end(), method.begin(), method.end());
    const auto created = run_tool(command, tmp / "src");
    ASSERT_EQ(created.status, 0) << created.output;
    auto listed = list_7z_archive_entries(made);
    ASSERT_TRUE(listed) << listed.error().message();
    EXPECT_EQ(listed->size(), texts.size() + 2);
    fs::remove(made);
  }

  for (const auto& hostile : testing::hostile_seven_zips()) {
    SCOPED_TRACE(hostile.name);
    const fs::path archive = tmp / (std::string(hostile.name) + ".7z");
    write_file(archive, hostile.bytes);
    auto listed = list_7z_archive_entries(archive);
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().message(), "7z archive header is damaged");
    auto validated = validate_7z_archive_entries(archive);
    ASSERT_FALSE(validated);
    EXPECT_EQ(validated.error().message(), "7z archive header is damaged");
    const BothWays both = extract_both_ways(archive, threads);
    EXPECT_EQ(both.errors, (std::vector<std::string>(2, "7z archive header is damaged")));
    EXPECT_EQ(both.left, (std::vector<std::vector<std::string>>(2, {"(no folder)"})));
  }
}

// Damage found in the data: the entries before the damaged one stay whole,
// the damaged one and all after it are gone, one by one and on threads
// alike, and the error names the member and what was wrong.
TEST(SevenZipHostile, DamagedDataLeavesTheSameFilesThreadedOrNotAndNamesTheMember) {
  TempFolder tmp;
  LentThreads threads;
  const std::string a = "the first file\n";
  const std::string b = numbered_lines(400);
  const std::string c = "the third file\n";
  const std::string e = "the last file\n";
  const std::vector<CraftedFile> files{{"d", false, true}, {"d/a.txt"}, {"d/b.txt"}, {"d/c.txt"}, {"d/e.txt"}};
  // Three folders: a; b and c together; e.
  auto folders_with = [&](const CraftedFolder& middle) {
    return std::vector<CraftedFolder>{stored_folder({a}), middle, stored_folder({e})};
  };
  struct Case {
    const char* what;
    std::string archive;
    std::string error;
    std::vector<std::string> left;
  };
  std::vector<Case> cases;
  {
    CraftedFolder flipped = stored_folder({b, c});
    flipped.packed[100] ^= 0x20;
    cases.push_back({"a stored byte changed", crafted_seven_zip(folders_with(flipped), files),
                     "“d/b.txt” is damaged (CRC mismatch)", {"d/", "d/a.txt"}});
  }
  {
    CraftedFolder longer = lzma2_folder({b, c});
    longer.unpacked += 100;
    longer.sizes.back() += 100;
    cases.push_back({"a folder declared larger than its data", crafted_seven_zip(folders_with(longer), files),
                     "“d/c.txt” is damaged (data ends early)", {"d/", "d/a.txt", "d/b.txt"}});
  }
  {
    CraftedFolder first_empty = lzma2_folder({b, c});
    first_empty.sizes = {0, b.size() + c.size()};
    cases.push_back({"a first substream declared 0 bytes", crafted_seven_zip(folders_with(first_empty), files),
                     "“d/b.txt” is damaged (CRC mismatch)", {"d/", "d/a.txt"}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(tmp / "damaged.7z", c.archive);
    const BothWays both = extract_both_ways(tmp / "damaged.7z", threads);
    EXPECT_EQ(both.errors, (std::vector<std::string>(2, c.error)));
    EXPECT_EQ(both.left, (std::vector<std::vector<std::string>>(2, c.left)));
  }

  // A chain of coders goes through libarchive, one by one either way: its
  // damage names the member too.
  auto tool = find_tool({"7zz", "7z"});
  ASSERT_TRUE(tool) << "7zz is not installed (scripts/setup.sh installs it)";
  write_file(tmp / "src" / "d" / "a.txt", a);
  write_file(tmp / "src" / "d" / "b.txt", b);
  write_file(tmp / "src" / "d" / "c.txt", c);
  ASSERT_EQ(run_tool({*tool, "a", "-t7z", "-m0=BCJ", "-m1=Copy", "-ms=on", "-mhc=off",
                      (tmp / "chained.7z").string(), "d"},
                     tmp / "src")
                .status,
            0);
  std::string bytes = read_file(tmp / "chained.7z");
  bytes[32 + a.size() + 100] ^= 0x20;  // in b's data, which follows a's
  write_file(tmp / "chained.7z", bytes);
  const BothWays chained = extract_both_ways(tmp / "chained.7z", threads);
  EXPECT_EQ(chained.errors, (std::vector<std::string>(2, "“d/b.txt” is damaged (CRC mismatch)")));
  EXPECT_EQ(chained.left, (std::vector<std::vector<std::string>>(2, {"d/", "d/a.txt"})));
}

// A value of /proc/self/status, in KiB.
std::uint64_t status_kib(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1));
  }
  return 0;
}

// Every freed block goes back to the system at once, so what is resident is
// what is in use (glibc would otherwise keep freed dictionaries in each
// thread's arena).
void return_freed_memory_at_once() {
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  mallopt(M_ARENA_MAX, 1);
}

// Eight folders each asking for a 16 MiB dictionary, unpacked on eight
// threads: at most what the budget allows is resident at once.
TEST(SevenZipHostile, FoldersInFlightShareOneMemoryBudget) {
  TempFolder tmp;
  const CraftedFolder zeros = lzma2_folder({std::string(16u << 20, '\0')}, 16u << 20);
  std::vector<CraftedFile> files;
  for (int i = 0; i < 8; ++i) files.push_back({"z" + std::to_string(i) + ".bin"});
  write_file(tmp / "eight.7z", crafted_seven_zip(std::vector<CraftedFolder>(8, zeros), files));
  auto source = open_file_source(tmp / "eight.7z");
  ASSERT_TRUE(source);
  auto layout = read_7z_layout(**source);
  ASSERT_TRUE(layout && *layout);
  const std::uint64_t one_folder = memory_to_unpack_7z_folder((*layout)->folders[0]);
  EXPECT_GE(one_folder, 16u << 20);
  EXPECT_LT(one_folder, 18u << 20);

  const fs::path report = tmp / "peak";
  const auto child = testing::run_in_child([&] {
    return_freed_memory_at_once();
    LentThreads threads(8);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const std::uint64_t before = status_kib("VmRSS");
    const CancelFlag never{false};
    auto extracted = SevenZipExtractPlan::for_archive(tmp / "eight.7z")
                         ->execute(never, {}, threads.workers(2 * one_folder + (1u << 20)));
    std::ofstream(report) << (extracted ? *extracted : 0) << ' ' << (status_kib("VmHWM") - before) * 1024;
  });
  ASSERT_EQ(child.exit_code, 0);
  std::istringstream numbers(read_file(report));
  std::uint64_t count = 0;
  std::uint64_t peak = 0;
  numbers >> count >> peak;
  EXPECT_EQ(count, 8u);
#if !defined(__SANITIZE_ADDRESS__)
  // Two folders at a time, with room for the rest of the job; the lower
  // bound shows the measure sees most of a dictionary. (An address
  // sanitizer's allocator keeps freed blocks aside, so what is resident is
  // not what is in use there.)
  EXPECT_GE(peak, 12u << 20) << peak;
  EXPECT_LT(peak, 2 * one_folder + (12u << 20)) << peak;
#endif
  EXPECT_EQ(read_file(tmp / "eight" / "z7.bin"), std::string(16u << 20, '\0'));
}

// A dictionary the system cannot give is a lack of memory, not damage.
TEST(SevenZipHostile, AnAllocationThatFailsIsNotEnoughMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address sanitizer's reservations rule out an address-space limit";
#else
  TempFolder tmp;
  const std::vector<CraftedFile> files{{"d", false, true}, {"d/small.txt"}, {"d/zeros.bin"}};
  write_file(tmp / "big.7z", crafted_seven_zip({stored_folder({"small\n"}),
                                                lzma2_folder({std::string(64u << 20, '\0')}, 64u << 20)},
                                               files));
  const fs::path report = tmp / "said";
  const auto child = testing::run_in_child([&] {
    return_freed_memory_at_once();
    LentThreads threads;
    std::string said;
    for (bool lent : {false, true}) {
      const rlimit limit{(status_kib("VmSize") << 10) + (24u << 20), RLIM_INFINITY};
      ::setrlimit(RLIMIT_AS, &limit);
      const CancelFlag never{false};
      auto plan = SevenZipExtractPlan::for_archive(tmp / "big.7z");
      auto extracted = lent ? plan->execute(never, {}, threads.workers()) : plan->execute();
      const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
      ::setrlimit(RLIMIT_AS, &none);
      said += (extracted ? std::string("extracted") : extracted.error().message()) + "|";
      for (const std::string& left : tree_listing(plan->destination)) said += left + " ";
      said += "\n";
      fs::remove_all(plan->destination);
    }
    std::ofstream(report) << said;
  });
  ASSERT_EQ(child.exit_code, 0);
  const std::string one = "not enough memory to extract “d/zeros.bin”|d/ d/small.txt \n";
  EXPECT_EQ(read_file(report), one + one);
#endif
}

}  // namespace
}  // namespace quillmere
