/*
 * Runs the name search against real plocate databases. The tests create files, have updatedb index
 * them and, for a full search, name the database in an environment variable, so updatedb has to be
 * installed. An index can list items that are gone by now, which is why a line from it is tested
 * again before it counts as a hit. A search that has no name to look for, finds no database or is
 * cancelled succeeds with an empty list.
 */
#include "native/folder_options/spotlight_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>

#include "app/file_list/walk_fixture.h"
#include "core/support/build_tree_folder.h"
#include "core/support/scoped_environment.h"
#include "platform/file_index.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

using quillmere::testing::ScopedEnvironment;

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// The empty prune lists override the configured ones, which could otherwise leave out folders such
// as ".git" and hide what the search itself filters. With "-l 0" the database does not require
// visibility checks.
void build_index(const fs::path& root, const fs::path& database) {
  const std::string command = "updatedb -U '" + root.string() + "' -o '" + database.string() +
                              "' -l 0 --prunepaths '' --prunefs '' --prunenames '' --prune-bind-mounts no";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Members are initialised in the order of declaration, so the fixture has to come first. The
// database and the link lie beside "tree", outside the indexed folder.
struct IndexedTree {
  quillmere::testing::BuildTreeFolder fixture;
  fs::path root = fixture / "tree";
  fs::path database = fixture / "index.db";
  IndexedTree() {
    for (const char* name : {"report.txt", "sub/Report 2.TXT", ".git/report-in-git.txt", ".gitreport",
                             "line\nfeed report", "nothing.txt", ".hidden-report-dir/x",
                             "\xc3\x89"
                             "clair report",
                             "gone report", "[weird] report"}) {
      touch(root / name);
    }
    fs::create_directories(root / "reports");
    fs::create_directory_symlink(root, fixture / "alias");
    // Everything above has to exist before this call, and the removal has to follow it, or the
    // database would not hold an item that is missing from disk.
    build_index(root, database);
    fs::remove(root / "gone report");  // indexed, then gone
  }
};

Result<std::vector<FileEntry>> search(const fs::path& folder, const std::string& text,
                                      NativeFolderOptionsSearchOptions settings = {}) {
  // Stays false, so these searches run to their end.
  std::atomic<bool> cancel = false;
  return native_spotlight_search_entries(folder, text, settings, cancel);
}

Paths sorted_relative(const std::vector<FileEntry>& hits, const fs::path& base) {
  Paths paths = testing::relative_paths(hits, base);
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(NativeSpotlightSearch, FindsIndexedItemsByNameBelowTheFolder) {
  IndexedTree tree;
  ScopedEnvironment database(platform::file_index_database_variable, tree.database.string());

  auto hits = search(tree.root, "  REPORT ");
  ASSERT_TRUE(hits) << hits.error().message();
  // "gone report" is in the index but no longer on disk. ".gitreport" is a hit because a leading
  // dot rules out only folders, and ".hidden-report-dir/x" is none because only its folder
  // matches.
  EXPECT_EQ(sorted_relative(*hits, tree.root),
            (Paths{".gitreport", "[weird] report", "line\nfeed report", "report.txt", "reports", "sub/Report 2.TXT",
                   "\xc3\x89"
                   "clair report"}));
  auto folder = std::find_if(hits->begin(), hits->end(), [](const FileEntry& e) { return e.name == "reports"; });
  ASSERT_NE(folder, hits->end());
  EXPECT_TRUE(folder->is_dir);

  auto with_system = search(tree.root, "report", {.system_directories = true});
  ASSERT_TRUE(with_system);
  EXPECT_EQ(with_system->size(), hits->size() + 2);  // .git/report-in-git.txt and .hidden-report-dir

  // Reached through a link, the hits lie under the folder as it was given.
  auto through_link = search(tree.fixture / "alias", "ext:txt");
  // The index holds the real paths, so the search has to resolve the link for the lookup and put
  // the given folder back in front of the hits.
  ASSERT_TRUE(through_link);
  EXPECT_EQ(sorted_relative(*through_link, tree.fixture / "alias"),
            (Paths{"nothing.txt", "report.txt", "sub/Report 2.TXT"}));

  // Whatever plocate's locale, a capital letter outside ASCII is found.
  ScopedEnvironment locale("LC_ALL", "C");
  auto eclair = search(tree.root, "éclair");
  ASSERT_TRUE(eclair);
  EXPECT_EQ(sorted_relative(*eclair, tree.root), (Paths{"\xc3\x89"
                                                        "clair report"}));

  // No name query, no run; an index of nothing adds nothing.
  auto kind = search(tree.root, "kind:document");
  ASSERT_TRUE(kind);
  EXPECT_TRUE(kind->empty());
  ScopedEnvironment missing(platform::file_index_database_variable, (tree.fixture / "missing.db").string());
  auto none = search(tree.root, "report");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(NativeSpotlightSearch, EachLineIsCheckedAgain) {
  IndexedTree tree;
  const fs::path alias = tree.fixture / "alias";
  // "tree2" begins with the same characters as "tree", so a prefix test that ignored the separator
  // would accept it. The path with ".." is refused although it leads to an existing file.
  const struct {
    std::string line;
    bool hit;
  } cases[] = {
      {(tree.root / "report.txt").string(), true},
      {"", false},
      {(tree.fixture / "tree2/report.txt").string(), false},  // not under the folder
      {tree.root.string(), false},                            // the folder itself
      {(tree.root / ".git/report-in-git.txt").string(), false},
      {(tree.root / ".hidden-report-dir").string(), false},
      {(tree.root / "sub/../report.txt").string(), false},
      {(tree.root / "gone report").string(), false},
      {(tree.root / "nothing.txt").string(), false},  // does not match by name
  };
  for (const auto& c : cases) {
    // Lines are matched against the real folder, and a hit is moved below the folder as given:
    // "tree/report.txt" comes back as "alias/report.txt".
    auto hit = native_spotlight_search_entry(c.line, alias, tree.root, "report", {});
    EXPECT_EQ(hit.has_value(), c.hit) << c.line;
    if (hit) {
      EXPECT_EQ(hit->path(), alias / "report.txt");
    }
  }
}

TEST(NativeSpotlightSearch, ReadingStopsAt20000HitsOrACancel) {
  quillmere::testing::BuildTreeFolder fixture;
  // Five files more than the 20000 hits at which reading stops.
  for (int i = 0; i < 20005; ++i) touch(fixture / "many" / ("hit-" + std::to_string(i)));
  build_index(fixture / "many", fixture / "index.db");
  ScopedEnvironment database(platform::file_index_database_variable, (fixture / "index.db").string());

  auto hits = search(fixture / "many", "hit");
  ASSERT_TRUE(hits);
  EXPECT_EQ(hits->size(), native_spotlight_hit_limit);

  // Set before the call, so the search ends without a hit and without an error.
  std::atomic<bool> cancel = true;
  auto cancelled = native_spotlight_search_entries(fixture / "many", "hit", {}, cancel);
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(cancelled->empty());
}

}  // namespace
}  // namespace quillmere::native
