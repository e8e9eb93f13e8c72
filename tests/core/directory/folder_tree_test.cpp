/*
 * Checks the rows of the folder tree and the segments of the breadcrumb bar. folder_tree_rows
 * walks down from a root and returns a flat list, parents before children, opening the folders
 * that lead to the selection and those in the expanded list. The fixture builds one small tree on
 * disk for most of these tests, and describe turns rows into short strings to compare.
 * breadcrumb_segments is tested on path text alone, with no folders made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/temp_folder.h"
#include "directory/folder_tree.h"
#include "shell/breadcrumbs.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// "depth label +|-" per row: + expanded, * selected, ? has children.
std::vector<std::string> describe(const std::vector<FolderTreeRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    std::string line = std::to_string(row.depth) + " " + row.label;
    if (row.expanded) line += " +";
    if (row.selected) line += " *";
    if (row.has_children) line += " ?";
    out.push_back(line);
  }
  return out;
}

// Holds folders named both "A" and "a", so the expected rows need a case-sensitive file system.
// The plain file at the root and the link to a folder are there to be left out of the rows.
class FolderTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp.folder("b");
    temp.folder("A/one/two/three");
    temp.folder("a/files-only");
    temp.file("a/files-only/f.txt");
    temp.folder(".git/objects");
    temp.folder("System Volume INFORMATION");
    temp.file("file-at-root.txt");
    fs::create_directory_symlink(temp / "A", temp / "link-to-A");
  }
  // max_depth comes last here so that tests can leave it out, while folder_tree_rows takes it
  // before the two flags.
  Result<std::vector<FolderTreeRow>> rows(const fs::path& selected, std::vector<fs::path> expanded,
                                          bool show_hidden = false, bool hide_protected = true,
                                          std::uint64_t max_depth = 24) {
    return folder_tree_rows(temp.path(), selected, expanded, max_depth, show_hidden, hide_protected);
  }
  testing::TempFolder temp;
};

TEST_F(FolderTreeTest, SelectionOpensItsAncestorsOnly) {
  auto result = rows(temp / "A/one/two", {});
  ASSERT_TRUE(result.has_value());
  const std::string root = temp.path().filename().string();
  // "b" is empty and still marked as having children: a folder that has not been opened is assumed
  // to have some.
  EXPECT_EQ(describe(*result), (std::vector<std::string>{
                                   "0 " + root + " + ?",
                                   "1 A + ?",
                                   "2 one + ?",
                                   "3 two * ?",  // selected but not in the expanded list: not read
                                   "1 a ?",
                                   "1 b ?",
                               }));
}

TEST_F(FolderTreeTest, ExpandedListHiddenAndProtectedNames) {
  // files-only is in the list but its parent is not expanded: not visited.
  auto collapsed = rows(temp.path(), {temp / "a/files-only"});
  ASSERT_TRUE(collapsed.has_value());
  // The four rows are the root, A, a and b. The root is open although it is not in the list.
  EXPECT_EQ(collapsed->size(), 4u);

  // The trailing slash on files-only/ must not keep it from matching its folder.
  auto expanded = rows(temp.path(), {temp / "a", temp / "a/files-only/"}, /*show_hidden=*/true,
                       /*hide_protected=*/false);
  ASSERT_TRUE(expanded.has_value());
  const std::string root = temp.path().filename().string();
  // Sorting ignores case, which puts "b" before "System"; names that differ only in case, such as
  // A and a, still come out in a fixed order.
  EXPECT_EQ(describe(*expanded), (std::vector<std::string>{
                                     "0 " + root + " + * ?",
                                     "1 .git ?",
                                     "1 A ?",
                                     "1 a + ?",
                                     "2 files-only +",  // listed, only files: no children
                                     "1 b ?",
                                     "1 System Volume INFORMATION ?",
                                 }));
}

TEST_F(FolderTreeTest, MaximumDepthStopsReading) {
  auto result = rows(temp / "A/one/two/three", {}, false, true, 1);
  ASSERT_TRUE(result.has_value());
  // A is expanded (it holds the selection) but lies at the maximum depth.
  ASSERT_GE(result->size(), 2u);
  EXPECT_EQ((*result)[1].label, "A");
  EXPECT_TRUE((*result)[1].expanded);
  EXPECT_TRUE((*result)[1].has_children);
  // The sibling "a" follows A directly, so "one" was never listed, even though the selection lies
  // below it.
  EXPECT_EQ((*result)[2].label, "a");
}

TEST_F(FolderTreeTest, RootErrors) {
  // Calls the function directly because the fixture's helper always passes the temporary folder as
  // root.
  auto missing = folder_tree_rows(temp / "missing", temp.path(), {}, 24, false, true);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  auto file = folder_tree_rows(temp / "file-at-root.txt", temp.path(), {}, 24, false, true);
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error().message(), "folder tree root is not a directory");
}

// Rows share the text of their paths where they can; every row must still
// name its own folder exactly, branches and later siblings included.
TEST_F(FolderTreeTest, RowsNameTheirOwnFolders) {
  // "side" sorts before "two", so the walk leaves the selected chain for a branch and then returns
  // to it. The rows after that must not carry over any text from "side".
  temp.folder("A/one/side");
  auto result = rows(temp / "A/one/two/three", {temp / "A/one/two/three"});
  ASSERT_TRUE(result.has_value());
  std::vector<fs::path> paths;
  for (const auto& row : *result) paths.push_back(row.path);
  EXPECT_EQ(paths, (std::vector<fs::path>{temp.path(), temp / "A", temp / "A/one", temp / "A/one/side",
                                          temp / "A/one/two", temp / "A/one/two/three", temp / "a", temp / "b"}));
  EXPECT_EQ((*result)[5].path, temp / "A/one/two/three");
  EXPECT_TRUE((*result)[5].selected);
}

// A deep chain lists every level; the rows share one text instead of a copy
// of the whole path (with its list of components) each.
TEST(FolderTreeDepth, DeepChainListsEveryLevel) {
  testing::TempFolder temp;
  std::string relative;
  for (int level = 0; level < 400; ++level) relative += (level ? "/d" : "d");
  const fs::path deepest = temp.folder(relative);
  auto rows = folder_tree_rows(temp.path(), deepest, {}, 1000, false, true);
  ASSERT_TRUE(rows.has_value());
  // 400 nested folders plus the root; the limit of 1000 is well above that depth.
  ASSERT_EQ(rows->size(), 401u);
  EXPECT_EQ(rows->back().path, deepest);
  EXPECT_EQ(rows->back().depth, 400u);
  EXPECT_TRUE(rows->back().selected);
  // Row 200 lies 200 levels down: 200 letters and 199 slashes, or 200 * 2 - 1 = 399 characters.
  // Comparing native text checks the exact string, where comparing paths would go by components.
  EXPECT_EQ((*rows)[200].path.native(), (temp.path().native() + "/" + relative.substr(0, 200 * 2 - 1)));
}

TEST(Breadcrumbs, SegmentsAccumulate) {
  auto segments = breadcrumb_segments("/Volumes/Data/Documents");
  EXPECT_EQ(segments, (std::vector<BreadcrumbSegment>{{"/", "/"},
                                                      {"Volumes", "/Volumes"},
                                                      {"Data", "/Volumes/Data"},
                                                      {"Documents", "/Volumes/Data/Documents"}}));
  EXPECT_EQ(breadcrumb_segments("/"), (std::vector<BreadcrumbSegment>{{"/", "/"}}));
  EXPECT_EQ(breadcrumb_segments("a/b"), (std::vector<BreadcrumbSegment>{{"a", "a"}, {"b", "a/b"}}));
  // With no ordinary name in the path, a single "/" segment is returned that keeps the input as
  // its path, even when that is empty.
  EXPECT_EQ(breadcrumb_segments(""), (std::vector<BreadcrumbSegment>{{"/", ""}}));
  EXPECT_EQ(breadcrumb_segments("./.."), (std::vector<BreadcrumbSegment>{{"/", "./.."}}));
  // An invalid UTF-8 byte becomes U+FFFD in the label only; the path keeps the raw byte, so it
  // still names the real folder.
  EXPECT_EQ(breadcrumb_segments("/a/\xff"),
            (std::vector<BreadcrumbSegment>{{"/", "/"}, {"a", "/a"}, {"\xEF\xBF\xBD", "/a/\xff"}}));
  // "." and ".." are dropped, not resolved: "y" stays, giving /x/y/z where resolving would give
  // /x/z. Doubled and trailing slashes add no segments.
  EXPECT_EQ(breadcrumb_segments("//x/./y/../z/"),
            (std::vector<BreadcrumbSegment>{{"/", "/"}, {"x", "/x"}, {"y", "/x/y"}, {"z", "/x/y/z"}}));
}

TEST(Breadcrumbs, DeepPathGivesEverySegmentItsPrefix) {
  std::string path;
  for (int k = 0; k < 10000; ++k) path += "/c" + std::to_string(k);
  const auto segments = breadcrumb_segments(path);
  ASSERT_EQ(segments.size(), 10001u);
  EXPECT_EQ(segments.back().path.native(), path);
  EXPECT_EQ(segments[3].path.native(), "/c0/c1/c2");
  EXPECT_EQ(segments[5000].label, "c4999");
  // Segment 0 is the root, so segment 5000 is c4999 and its path ends just before "/c5000". The
  // search cannot stop early at "/c500", since a slash follows it there.
  EXPECT_EQ(segments[5000].path.native(), path.substr(0, path.find("/c5000")));
}

}  // namespace
}  // namespace quillmere
