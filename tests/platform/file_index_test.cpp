/*
 * Runs file index queries against the installed plocate and against small shell scripts put in its
 * place. The path of a query is traced from the argument list, through the program's NUL-separated
 * output, to a callback that takes one path at a time and can end the search. The database is
 * chosen by an environment variable, which is state shared by the whole process, so the tests set
 * it through a scoped object. The test with a real database also needs updatedb on the host.
 */
#include "platform/file_index.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/support/build_tree_folder.h"
#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Paths = std::vector<std::string>;

// Sets or clears the database variable for one test.
class DatabaseVariable {
 public:
  // No earlier value is saved. When two of these overlap, the later one decides the value, and the
  // first one destroyed leaves the variable unset for both.
  explicit DatabaseVariable(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(file_index_database_variable, value->c_str(), 1);
    } else {
      ::unsetenv(file_index_database_variable);
    }
  }
  ~DatabaseVariable() { ::unsetenv(file_index_database_variable); }
};

// The script is started directly as the program, so it needs both the #! line and the execute
// permission. It receives plocate's arguments but is free to ignore them.
std::string write_program(const testing::TempFolder& temp, const std::string& name, const std::string& script) {
  const fs::path path = temp.file(name, "#!/bin/sh\n" + script + "\n");
  fs::permissions(path, fs::perms::owner_all);
  return path.string();
}

// Gathers all the paths, as the callback always asks for more. A failed run is recorded as a test
// failure, yet the paths found so far are still returned.
Paths query(const std::string& pattern, const std::string& program = file_index_program) {
  Paths found;
  auto ran = query_file_index(
      pattern, nullptr,
      [&](std::string_view path) {
        found.emplace_back(path);
        return true;
      },
      program);
  EXPECT_TRUE(ran) << ran.error();
  return found;
}

TEST(FileIndex, ArgumentsNameTheDatabaseOnlyWhenSet) {
  {
    DatabaseVariable unset(std::nullopt);
    EXPECT_EQ(file_index_arguments("-rf /*"), (Paths{"/usr/bin/plocate", "-i", "-0", "--", "-rf /*"}));
  }
  DatabaseVariable set("/x/db");
  EXPECT_EQ(file_index_arguments("/a/*b*"), (Paths{"/usr/bin/plocate", "-i", "-0", "-d", "/x/db", "--", "/a/*b*"}));
}

TEST(FileIndex, FindsPathsOfABuiltDatabaseWholeAndIgnoringCase) {
  testing::BuildTreeFolder fixture;
  const fs::path root = fixture / "tree";
  fs::create_directories(root / "sub");
  for (const char* name : {"Report.TXT", "sub/report 2.txt", "sub/line\nfeed report", "other.txt"}) {
    std::ofstream(root / name) << "x";
  }
  const fs::path database = fixture / "index.db";
  // The empty prune lists keep updatedb from skipping the fixture because of where it lies or what
  // file system holds it. With -l 0 the database does not demand visibility checks on the parent
  // folders.
  const std::string build = "updatedb -U '" + root.string() + "' -o '" + database.string() +
                            "' -l 0 --prunepaths '' --prunefs '' --prunenames '' --prune-bind-mounts no";
  ASSERT_EQ(std::system(build.c_str()), 0);

  DatabaseVariable set(database.string());
  Paths found = query(root.string() + "/*report*");
  // The order of the results is up to the database, so they are sorted to match the expected list,
  // where "Report.TXT" comes before "sub/".
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Paths{(root / "Report.TXT").string(), (root / "sub/line\nfeed report").string(),
                          (root / "sub/report 2.txt").string()}));
  EXPECT_TRUE(query(root.string() + "/*nothing-like-this*").empty());

  // No database: nothing found, and no failure.
  DatabaseVariable missing((fixture / "missing.db").string());
  EXPECT_TRUE(query(root.string() + "/*report*").empty());
}

TEST(FileIndex, AMissingProgramFailsToStart) {
  auto ran = query_file_index(
      "/*", nullptr, [](std::string_view) { return true; }, "/nonexistent/plocate");
  ASSERT_FALSE(ran);
  // A program that cannot start is an error, unlike a missing database, which counts as an empty
  // result.
  EXPECT_EQ(ran.error(), ENOENT);
}

TEST(FileIndex, OddOutputIsSplitAtNulAndBounded) {
  testing::TempFolder temp;
  // The output holds two empty items, then "/a\n/b", then 70000 letters x without a slash, then
  // "/c" and finally "/cut-short" with no closing NUL. Only the second and fourth kinds are paths
  // to report: empty, oversized and unterminated items are dropped, and reading goes on after the
  // oversized one.
  const std::string odd = write_program(
      temp, "odd", "printf '\\0\\0/a\\n/b\\0'; head -c 70000 /dev/zero | tr '\\0' x; printf '\\0/c\\0/cut-short'");
  EXPECT_EQ(query("/*", odd), (Paths{"/a\n/b", "/c"}));

  // A million lines: the reader stops after three and the program is killed.
  const std::string chatty = write_program(temp, "chatty", "while :; do printf '/x\\0'; done");
  Paths found;
  const auto start = std::chrono::steady_clock::now();
  auto ran = query_file_index(
      "/*", nullptr,
      [&](std::string_view path) {
        found.emplace_back(path);
        // The third path makes this false, which ends the search. Stopping this way still counts
        // as a successful run.
        return found.size() < 3;
      },
      chatty);
  ASSERT_TRUE(ran);
  EXPECT_EQ(found.size(), 3u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(FileIndex, CancelEndsAProgramThatPrintsNothing) {
  testing::TempFolder temp;
  const std::string silent = write_program(temp, "silent", "sleep 600");
  std::atomic<bool> cancel = false;
  std::thread canceller([&] {
    std::this_thread::sleep_for(200ms);
    cancel = true;
  });
  const auto start = std::chrono::steady_clock::now();
  // No output ever arrives to wake the reader, so it has to notice the flag by itself while
  // waiting. A cancelled run is reported as success, and it must end long before the script's 600
  // seconds.
  auto ran = query_file_index(
      "/*", &cancel, [](std::string_view) { return true; }, silent);
  canceller.join();
  EXPECT_TRUE(ran);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
}  // namespace quillmere::platform
