#include <gtest/gtest.h>

#include <regex>

#include "archives/plans/archive_plans.h"
#include "core/archives/archive_test_support.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::CraftedEntry;
using testing::craft_archive;
using testing::find_tool;
using testing::read_file;
using testing::run_tool;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

std::optional<std::string> seven_zip_tool() { return find_tool({"7zz", "7z", "7za"}); }

TEST(SevenZipArchive, WritesOneLzma2StreamPerFileThatSevenZipAccepts) {
  auto tool = seven_zip_tool();
  if (!tool) GTEST_SKIP() << "7-Zip not installed";
  TempFolder tmp;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "row " + std::to_string(i) + "\n";
  write_file(tmp / "photos" / "b.jpg", text);
  write_file(tmp / "photos" / "a.jpg", "a");
  write_file(tmp / "photos" / "빈.txt", "");
  fs::create_directory(tmp / "photos" / "empty");
  write_file(tmp / "other.txt", "other");
  auto plan = SevenZipArchivePlan::for_sources(std::vector{tmp / "photos", tmp / "other.txt"});
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->destination, tmp / "Archive.7z");
  ASSERT_EQ(plan->execute(), 2u);

  auto test = run_tool({*tool, "t", plan->destination.string()});
  EXPECT_EQ(test.status, 0) << test.output;
  const std::string listing = run_tool({*tool, "l", "-slt", plan->destination.string()}).output;
  EXPECT_NE(listing.find("Solid = -"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Blocks = 3"), std::string::npos) << listing;
  std::vector<std::string> paths;
  const std::regex path_line(R"(\nPath = ([^\n]*))");
  for (auto it = std::sregex_iterator(listing.begin(), listing.end(), path_line); it != std::sregex_iterator(); ++it) {
    paths.push_back((*it)[1]);
  }
  // The first path is the archive's own.
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(std::vector<std::string>(paths.begin() + 1, paths.end()),
            (std::vector<std::string>{"photos", "photos/a.jpg", "photos/b.jpg", "photos/empty", "photos/빈.txt",
                                      "other.txt"}));
  EXPECT_NE(listing.find("Path = photos/b.jpg"), std::string::npos);
  EXPECT_NE(listing.find("Method = LZMA2"), std::string::npos);

  fs::create_directory(tmp / "by7z");
  ASSERT_EQ(run_tool({*tool, "x", "-y", "-oby7z", plan->destination.string()}, tmp.path()).status, 0);
  EXPECT_EQ(read_file(tmp / "by7z" / "photos" / "b.jpg"), text);
  EXPECT_TRUE(fs::is_directory(tmp / "by7z" / "photos" / "empty"));
  EXPECT_TRUE(fs::is_regular_file(tmp / "by7z" / "photos" / "빈.txt"));

  auto extracted = SevenZipExtractPlan::for_archive(plan->destination);
  ASSERT_TRUE(extracted);
  auto count = extracted->execute();
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 6u);
  EXPECT_EQ(tree_listing(tmp / "Archive"), (std::vector<std::string>{"other.txt", "photos/", "photos/a.jpg",
                                                                      "photos/b.jpg", "photos/empty/", "photos/빈.txt"}));
  EXPECT_EQ(read_file(tmp / "Archive" / "photos" / "b.jpg"), text);
}

TEST(SevenZipArchive, ExtractsSolidArchivesMadeBySevenZip) {
  auto tool = seven_zip_tool();
  if (!tool) GTEST_SKIP() << "7-Zip not installed";
  TempFolder tmp;
  write_file(tmp / "src" / "d" / "one.txt", "one");
  write_file(tmp / "src" / "d" / "two.txt", std::string(70000, '2'));
  ASSERT_EQ(run_tool({*tool, "a", "-t7z", "-ms=on", "-mx9", (tmp / "made.7z").string(), "d"}, tmp / "src").status, 0);
  auto count = SevenZipExtractPlan::for_archive(tmp / "made.7z")->execute();
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 3u);
  EXPECT_EQ(read_file(tmp / "made" / "d" / "two.txt"), std::string(70000, '2'));

  // Encrypted names, or only encrypted data: either way nothing is written.
  for (const char* header_flag : {"-mhe=on", "-mhe=off"}) {
    ASSERT_EQ(
        run_tool({*tool, "a", "-t7z", "-psecret", header_flag, (tmp / "locked.7z").string(), "d"}, tmp / "src").status,
        0);
    auto locked = SevenZipExtractPlan::for_archive(tmp / "locked.7z")->execute();
    ASSERT_FALSE(locked) << header_flag;
    EXPECT_EQ(locked.error().kind(), ErrorKind::Other) << header_flag;
    EXPECT_FALSE(fs::exists(tmp / "locked")) << header_flag;
    fs::remove(tmp / "locked.7z");
  }
}

TEST(SevenZipArchive, HostileAndDamagedArchivesFailBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::vector<CraftedEntry> entries;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"parent", {{"ok.txt", "x"}, {"../evil.txt", "x"}}, "7z entry path escapes destination"},
      {"absolute", {{"/etc/evil", "x"}}, "7z entry path escapes destination"},
      {"backslash parent", {{"a\\..\\..\\evil", "x"}}, "7z entry path escapes destination"},
      {"drive", {{"C:/evil", "x"}}, "7z entry path escapes destination"},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    craft_archive(tmp / "evil.7z", "7zip", c.entries);
    auto result = SevenZipExtractPlan::for_archive(tmp / "evil.7z")->execute();
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidData) << c.what;
    EXPECT_EQ(result.error().message(), c.message) << c.what;
    EXPECT_FALSE(fs::exists(tmp / "evil")) << c.what;
  }

  TempFolder tmp;
  write_file(tmp / "src" / "f.bin", std::string(100000, 'f'));
  auto created = SevenZipArchivePlan::for_sources(std::vector{tmp / "src"});
  ASSERT_TRUE(created && created->execute());
  const std::string whole = read_file(created->destination);
  write_file(tmp / "cut.7z", whole.substr(0, whole.size() - 20));
  auto cut = SevenZipExtractPlan::for_archive(tmp / "cut.7z")->execute();
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind(), ErrorKind::Other);
  EXPECT_FALSE(fs::exists(tmp / "cut"));
}

}  // namespace
}  // namespace quillmere
