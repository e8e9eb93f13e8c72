/*
 * Checks ZIP and NUPKG creation and extraction end to end, on real files in a temporary folder. A
 * plan comes first, from for_sources or for_archive, and already fixes the destination path;
 * execute then does the disk work and returns a count or an error. Created archives are listed and
 * measured with zipinfo, while extraction is fed archives made by zip, by the plans themselves, or
 * by craft_archive with hand-picked entry names and links. Checks that need an outside tool are
 * skipped when it is not installed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "archives/plans/archive_plans.h"
#include "core/archives/archive_test_support.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::craft_archive;
using testing::CraftedEntry;
using testing::find_tool;
using testing::raw_deflate_size;
using testing::read_file;
using testing::run_tool;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

// 7 and 1000 share no factor, so the number runs through all 1000 values before it repeats. One
// such cycle is 22,890 bytes, which fits inside deflate's 32 KB window, so later cycles can be
// coded as matches to earlier ones.
std::string compressible_text() {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i * 7 % 1000) + " of the report\n";
  return text;
}

TEST(ZipArchive, WritesSortedEntriesWithFixedTimesModesAndLevelSix) {
  auto zipinfo = find_tool({"zipinfo"});
  auto unzip = find_tool({"unzip"});
  if (!zipinfo || !unzip) GTEST_SKIP() << "zipinfo/unzip not installed";
  TempFolder tmp;
  const std::string text = compressible_text();
  // b.jpg is created before a.jpg, so the listing expected below cannot simply follow the order of
  // creation.
  write_file(tmp / "photos" / "b.jpg", text);
  write_file(tmp / "photos" / "a.jpg", "a");
  fs::create_directory(tmp / "photos" / "empty");
  ::chmod((tmp / "photos" / "a.jpg").c_str(), 0600);
  auto plan = ZipArchivePlan::for_sources(std::vector{tmp / "photos"});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->destination, tmp / "photos.zip");
  // The count is not the number of entries: one source folder gives 1 here, although the archive
  // holds four entries.
  ASSERT_EQ(plan->execute(), 1u);

  auto names = run_tool({*zipinfo, "-1", plan->destination.string()});
  EXPECT_EQ(names.output, "photos/\nphotos/a.jpg\nphotos/b.jpg\nphotos/empty/\n");
  EXPECT_EQ(run_tool({*unzip, "-tq", plan->destination.string()}).status, 0);

  const std::string verbose = run_tool({*zipinfo, "-v", plan->destination.string()}).output;
  auto count = [&](const std::string& pattern) {
    const std::regex re(pattern);
    // The iterators point into verbose, so it has to be a named string that outlives them; a
    // default-constructed sregex_iterator marks the end.
    return std::distance(std::sregex_iterator(verbose.begin(), verbose.end(), re), std::sregex_iterator());
  };
  EXPECT_EQ(count(R"(DOS date/time\):\s+1980 Jan 1 00:00:00)"), 4);
  EXPECT_EQ(count(R"(Unix file attributes \(040755 octal\))"), 2);
  // a.jpg was set to 0600 above, yet both files must show 0644: the archive carries a fixed mode,
  // not the one on disk.
  EXPECT_EQ(count(R"(Unix file attributes \(100644 octal\))"), 2);
  EXPECT_EQ(count(R"(operating system of origin:\s+Unix)"), 4);
  EXPECT_EQ(count(R"(compression method:\s+none \(stored\))"), 2);
  EXPECT_EQ(count(R"(compression method:\s+deflated)"), 2);
  EXPECT_EQ(count(R"(compression sub-type \(deflation\):\s+normal)"), 2);
  EXPECT_EQ(count(R"(zip64)"), 0);
  // The big member is exactly as large as zlib makes it at level 6.
  std::smatch match;
  // Cutting the listing at the member's name makes the first "compressed size" found belong to
  // b.jpg. The cut is kept in a variable because match holds iterators into it.
  const std::string b_entry = verbose.substr(verbose.find("photos/b.jpg"));
  ASSERT_TRUE(std::regex_search(b_entry, match, std::regex(R"(compressed size:\s+(\d+) bytes)")));
  EXPECT_EQ(std::stoul(match[1]), raw_deflate_size(text, 6));
  // Guards the check above: if levels 6 and 9 gave the same size, a match would not show which
  // level was used.
  EXPECT_NE(raw_deflate_size(text, 6), raw_deflate_size(text, 9));
}

TEST(ZipArchive, FollowsLinksToFoldersAndRefusesDuplicateNames) {
  auto zipinfo = find_tool({"zipinfo"});
  if (!zipinfo) GTEST_SKIP() << "zipinfo not installed";
  TempFolder tmp;
  write_file(tmp / "real" / "inside.txt", "x");
  // The link target is relative, so it resolves against the folder that holds the link.
  fs::create_directory_symlink("real", tmp / "linked");
  auto linked = ZipArchivePlan::for_sources(std::vector{tmp / "linked"});
  ASSERT_TRUE(linked && linked->execute());
  // Entries carry the name of the link, not that of the folder it points to.
  EXPECT_EQ(run_tool({*zipinfo, "-1", linked->destination.string()}).output, "linked/\nlinked/inside.txt\n");

  write_file(tmp / "one" / "same.txt", "first");
  write_file(tmp / "two" / "same.txt", "second");
  // Both files would be stored as "same.txt". The plan is still made, with its destination beside
  // the first source; the clash surfaces only in execute.
  auto twice = ZipArchivePlan::for_sources(std::vector{tmp / "one" / "same.txt", tmp / "two" / "same.txt"});
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->destination, tmp / "one" / "Archive.zip");
  auto result = twice->execute();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::InvalidInput);
  // A failed creation leaves no archive behind, not even a readable part.
  EXPECT_FALSE(fs::exists(twice->destination));
}

TEST(ZipArchive, ExtractsArchivesMadeByZip) {
  auto zip = find_tool({"zip"});
  if (!zip) GTEST_SKIP() << "zip not installed";
  TempFolder tmp;
  write_file(tmp / "src" / "dir" / "a.txt", "alpha");
  write_file(tmp / "src" / "보고서.txt", "korean");
  write_file(tmp / "src" / "empty.bin", "");
  // zip runs inside src, so the stored names start at "dir" and not at the temporary folder.
  ASSERT_EQ(run_tool({*zip, "-qr", (tmp / "Made.ZIP").string(), "dir", "보고서.txt", "empty.bin"}, tmp / "src").status,
            0);
  auto plan = ZipExtractPlan::for_archive(tmp / "Made.ZIP");
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->destination, tmp / "Made");
  auto count = plan->execute();
  ASSERT_TRUE(count) << count.error().message();
  // Folders count too: dir/, dir/a.txt, empty.bin and the Korean-named file make four.
  EXPECT_EQ(*count, 4u);
  EXPECT_EQ(tree_listing(tmp / "Made"), (std::vector<std::string>{"dir/", "dir/a.txt", "empty.bin", "보고서.txt"}));
  EXPECT_EQ(read_file(tmp / "Made" / "dir" / "a.txt"), "alpha");
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "Made" / "dir").c_str(), &st), 0);
  // New folders get full permissions less the umask: with 022 that is 0777 & ~022 = 0755.
  EXPECT_EQ(st.st_mode & 0777, 0777 & ~testing::current_umask());
}

TEST(ZipArchive, RoundTripsThroughNupkgToo) {
  TempFolder tmp;
  write_file(tmp / "pkg" / "lib" / "x.dll", std::string(5000, 'z'));
  auto created = NuPkgArchivePlan::for_sources(std::vector{tmp / "pkg"});
  ASSERT_TRUE(created && created->execute());
  EXPECT_EQ(created->destination, tmp / "pkg.nupkg");
  // Extraction goes to the archive's name without its extension, which is the source folder's own
  // path, so the source is moved out of the way first.
  fs::rename(tmp / "pkg", tmp / "original");
  auto extracted = NuPkgExtractPlan::for_archive(created->destination);
  ASSERT_TRUE(extracted);
  // The three entries are pkg/, pkg/lib/ and pkg/lib/x.dll. As the archive keeps its top folder,
  // the file ends up under pkg/pkg.
  ASSERT_EQ(extracted->execute(), 3u);
  EXPECT_EQ(read_file(tmp / "pkg" / "pkg" / "lib" / "x.dll"), std::string(5000, 'z'));
}

TEST(ZipArchive, HostileArchivesFailBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::vector<CraftedEntry> entries;
    const char* message;
  };
  // The first case puts a good entry ahead of the bad one, so all names must be checked before the
  // first write. In the second, "a" goes down one level and the two ".." go up two, ending one
  // above the destination. The third shows that backslashes count as separators.
  const std::vector<Case> cases = {
      {"parent", {{"ok.txt", "x"}, {"../evil.txt", "x"}}, "ZIP entry path escapes destination"},
      {"climbs after a folder", {{"a/../../evil.txt", "x"}}, "ZIP entry path escapes destination"},
      {"backslashes", {{"..\\..\\evil.txt", "x"}}, "ZIP entry path escapes destination"},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    craft_archive(tmp / "evil.zip", "zip", c.entries);
    auto plan = ZipExtractPlan::for_archive(tmp / "evil.zip");
    ASSERT_TRUE(plan) << c.what;
    auto result = plan->execute();
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidData) << c.what;
    EXPECT_EQ(result.error().message(), c.message) << c.what;
    EXPECT_FALSE(fs::exists(tmp / "evil")) << c.what;
    EXPECT_FALSE(fs::exists(tmp / "evil.txt")) << c.what;
  }
  TempFolder tmp;
  craft_archive(tmp / "x.nupkg", "zip", {{"../evil.txt", "x"}});
  EXPECT_EQ(NuPkgExtractPlan::for_archive(tmp / "x.nupkg")->execute().error().message(),
            "NUPKG entry path escapes destination");
}

TEST(ZipArchive, AbsoluteNamesStayInsideAndLinksBecomePlainFiles) {
  TempFolder tmp;
  // A leading slash is dropped and ".." is resolved within the destination, so "a/b/../c.txt"
  // becomes a/c.txt. Were "link" recreated as a link, the last entry would resolve to /etc/passwd.
  craft_archive(tmp / "odd.zip", "zip",
                {{"/abs/file.txt", "abs"},
                 {"a/b/../c.txt", "c"},
                 {"link", "", CraftedEntry::Symlink, "/etc"},
                 {"link/passwd", "not through the link"}});
  auto plan = ZipExtractPlan::for_archive(tmp / "odd.zip");
  auto result = plan->execute();
  // "link" is extracted as a plain file, so "link/passwd" cannot be made.
  ASSERT_FALSE(result);
  // This failure comes while writing, not from the check of names, so the entries extracted before
  // it stay on disk.
  EXPECT_EQ(read_file(tmp / "odd" / "abs" / "file.txt"), "abs");
  EXPECT_EQ(read_file(tmp / "odd" / "a" / "c.txt"), "c");
  EXPECT_FALSE(fs::is_symlink(tmp / "odd" / "link"));
}

TEST(ZipArchive, DamagedAndEncryptedArchivesLeaveNothing) {
  TempFolder tmp;
  write_file(tmp / "src" / "data.txt", compressible_text());
  auto created = ZipArchivePlan::for_sources(std::vector{tmp / "src"});
  ASSERT_TRUE(created && created->execute());
  const std::string whole = read_file(created->destination);
  // A ZIP file keeps its central directory at the end, so the first half has lost it.
  write_file(tmp / "cut.zip", whole.substr(0, whole.size() / 2));
  write_file(tmp / "noise.zip", std::string(300, 'q'));
  for (const char* name : {"cut.zip", "noise.zip"}) {
    auto plan = ZipExtractPlan::for_archive(tmp / name);
    auto result = plan->execute();
    ASSERT_FALSE(result) << name;
    EXPECT_FALSE(fs::exists(plan->destination)) << name;
  }
  // The part that needs zip comes last, so a skip here still leaves the damaged-archive checks
  // done.
  auto zip = find_tool({"zip"});
  if (!zip) GTEST_SKIP() << "zip not installed";
  ASSERT_EQ(run_tool({*zip, "-q", "-P", "secret", (tmp / "locked.zip").string(), "data.txt"}, tmp / "src").status, 0);
  auto locked = ZipExtractPlan::for_archive(tmp / "locked.zip");
  auto result = locked->execute();
  ASSERT_FALSE(result);
  EXPECT_FALSE(fs::exists(tmp / "locked"));
}

}  // namespace
}  // namespace quillmere
