/*
 * Runs the folder search against real files on disk and compares the paths it returns with lists
 * worked out by hand. Most tests build the same tree, whose names, sizes, links and archives each
 * sit on one side of a rule of the walk; the two limit tests build large flat folders instead and
 * take their expected results from the order in which the directory reader yields names. One test
 * calls the single-entry match directly, without a walk. The tree needs the zip and bsdtar
 * programs and a file system that accepts names that are not valid UTF-8.
 */
#include "native/folder_options/folder_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "app/file_list/walk_fixture.h"
#include "core/support/temp_folder.h"
#include "native/file_list/listing/directory_listing.h"
#include "platform/directory_reader.h"
#include "platform/process_runner.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using quillmere::testing::TempFolder;
using Paths = std::vector<std::string>;

const std::string jamo_name = "\u1112\u1161\u11ab\u1100\u1173\u11af.txt";  // "한글.txt" as conjoining jamo
// Holds a wildcard star, brackets, quotes and a line break, so a query containing some of them
// shows whether they are taken literally.
const std::string weird_name = "we*ird[1] \"q\"\n.txt";
// The literal is split because a hex escape takes as many hex digits as follow: joined up, "bad"
// would be read as part of \xfe.
const std::string invalid_name =
    "\xff\xfe"
    "bad.txt";

// Returns void because ASSERT_TRUE needs that, which also lets a constructor use it. A failure
// ends this helper alone; the caller carries on with the test marked as failed.
void run_or_fail(std::vector<std::string> arguments, const fs::path& folder) {
  auto outcome = platform::run_process({.arguments = std::move(arguments), .working_directory = folder});
  ASSERT_TRUE(outcome && outcome->succeeded()) << (outcome ? outcome->standard_error : "not started");
}

// One tree for every rule of the walk.
struct SearchTree {
  TempFolder temp;
  // Initialised from temp, so temp has to stay declared before it.
  fs::path root = temp.folder("root");
  SearchTree() {
    // The default content "x" does not contain "secret", so such a file can be found for that word
    // by its name or not at all.
    auto file = [&](const std::string& relative, const std::string& content = "x") {
      return temp.file("root/" + relative, content);
    };
    file("a/b.txt");
    file("B/a.txt");
    file("notes.md", "The Secret Word");
    file("big.txt", std::string(1'048'571, 'x') + "secret");  // one byte past the contents limit
    // 1,048,570 bytes plus the 6 of "secret" make 1,048,576, exactly 1 MiB, which is still read;
    // the word comes last, so reading less than the whole file would miss it.
    file("exact.txt", std::string(1'048'570, 'x') + "secret");
    // A lone \xe9 is not valid UTF-8, so the contents search passes over this file although
    // "secret" is in it.
    file("latin1.txt", "secret \xe9t\xe9");
    file(".git/secret.txt");
    file("$RECYCLE.BIN/secret.txt");
    // The odd letter case checks that a system folder is recognised whatever case its name is in.
    file("System Volume INFORMATION/secret.txt");
    file(".secret-notes");
    file("sub/deeper/secret.txt");
    file("secret folder/inside.txt");
    file("Report.PDF");
    file(jamo_name);
    file(weird_name);
    file(invalid_name);
    // The target is relative to the link's own folder, so this leads to root/B and the loop below
    // leads back to root itself.
    fs::create_directory_symlink("B", root / "link");
    fs::create_directory_symlink(".", root / "loop");
    // Opening a pipe for reading normally waits for a writer, and none exists here, so a search
    // that tried to read its contents would hang. EXPECT is used since ASSERT does not compile in
    // a constructor.
    EXPECT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

    // Archives: a match in the first entry names, and one only past the 200th.
    temp.file("staging/inner/secret-plan.txt");
    // Run from the staging folder so that the entry names are relative. Staging lies beside root,
    // so its loose files cannot turn up as results.
    run_or_fail({"zip", "-q", "-r", (root / "docs.zip").string(), "inner"}, temp / "staging");
    std::vector<std::string> arguments = {"bsdtar", "-czf", (root / "names.tar.gz").string()};
    // Naming the files one by one fixes their order in the archive: n0 to n199 are entries 1 to
    // 200 and secret-late is the 201st. Passing the folder instead would add an entry for it and
    // leave the order to the file system.
    for (int i = 0; i < 200; ++i) arguments.push_back("many/n" + std::to_string(i));
    arguments.push_back("many/secret-late");
    // Starts at 3 to skip the program, its flags and the archive path; the files must exist before
    // bsdtar runs.
    for (std::size_t i = 3; i < arguments.size(); ++i) temp.file("staging/" + arguments[i]);
    run_or_fail(arguments, temp / "staging");
  }
};

NativeFolderOptionsSearchOptions options(bool contents, bool system, bool compressed) {
  NativeFolderOptionsSearchOptions settings;
  settings.mode = contents ? NativeFolderOptionsSearchMode::AlwaysContents : NativeFolderOptionsSearchMode::Indexed;
  settings.system_directories = system;
  settings.compressed_files = compressed;
  return settings;
}

TEST(NativeFolderSearch, FindsByNameArchivesAndContentsInOrder) {
  SearchTree tree;
  const Paths all_text = {"a/b.txt",
                          "B/a.txt",
                          "big.txt",
                          "exact.txt",
                          "latin1.txt",
                          "secret folder/inside.txt",
                          "sub/deeper/secret.txt",
                          "we*ird[1] \"q\"\n.txt",
                          jamo_name,
                          invalid_name};
  // Every row searches the same tree, so rows differ by query and settings alone. With "secr*" the
  // pattern has to cover the name from its start, which leaves out .secret-notes, and notes.md
  // stays out although contents are switched on.
  const struct Case {
    const char* query;
    NativeFolderOptionsSearchOptions settings;
    Paths expected;
  } cases[] = {
      // Hidden and system folders are neither listed nor entered; a dot file is searched.
      {"secret", options(false, false, false), {".secret-notes", "secret folder", "sub/deeper/secret.txt"}},
      {"  SECRET ",
       options(false, true, false),
       {"$RECYCLE.BIN/secret.txt", ".git/secret.txt", ".secret-notes", "secret folder", "sub/deeper/secret.txt",
        "System Volume INFORMATION/secret.txt"}},
      // Contents: UTF-8 files of at most 1 MiB; a pipe is never read; archives are not text.
      {"secret",
       options(true, false, false),
       {".secret-notes", "exact.txt", "notes.md", "secret folder", "sub/deeper/secret.txt"}},
      // Archives: only the first 200 entry names.
      {"secret", options(false, false, true), {".secret-notes", "docs.zip", "secret folder", "sub/deeper/secret.txt"}},
      // Structured queries look at names only, whatever the settings.
      {"ext:txt", options(true, false, true), all_text},
      {"secr*", options(true, false, true), {"secret folder", "sub/deeper/secret.txt"}},
      {"kind:document",
       options(false, false, false),
       {"a/b.txt", "B/a.txt", "big.txt", "exact.txt", "latin1.txt", "notes.md", "Report.PDF",
        "secret folder/inside.txt", "sub/deeper/secret.txt", "we*ird[1] \"q\"\n.txt", jamo_name, invalid_name}},
      // A link to a folder is a result but is not entered (no link/a.txt, no loop).
      {"a.txt", options(false, false, false), {"B/a.txt"}},
      {"l", options(false, false, false), {"latin1.txt", "link", "loop", "secret folder"}},
      // Composed syllables find a name stored as jamo.
      {"한글", options(false, false, false), {jamo_name}},
      {"ird[1] \"q\"", options(false, false, false), {weird_name}},
      {"bad", options(false, false, false), {invalid_name}},
      // The searched folder itself is never a result.
      {"root", options(false, false, false), {}},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    auto found = native_search_directory_entries(tree.root, c.query, c.settings);
    ASSERT_TRUE(found) << c.query << ": " << found.error().message();
    EXPECT_EQ(testing::relative_paths(*found, tree.root), c.expected) << c.query;
    // Checked once the search has returned, so it bounds a walk that is merely slow.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.query;
  }
}

TEST(NativeFolderSearch, ResultEntriesDescribeTheItemsThemselves) {
  SearchTree tree;
  std::vector<FileEntry> found;
  // Together these queries bring in every item looked up below. Some come twice, such as exact.txt
  // through "exact" and "txt"; the lookup takes the first.
  for (const char* query : {"secret folder", "exact", "link", "bad", "txt"}) {
    auto some = native_search_directory_entries(tree.root, query, options(false, false, false));
    ASSERT_TRUE(some) << query;
    found.insert(found.end(), some->begin(), some->end());
  }
  // Hands out references into found, so found must not grow after this point. Items are compared
  // by path, which keeps the raw bytes of a name.
  auto find = [&](const std::string& relative) -> const FileEntry& {
    auto it =
        std::find_if(found.begin(), found.end(), [&](const FileEntry& e) { return e.path() == tree.root / relative; });
    // An ASSERT cannot be used in a lambda that returns a value; the exception fails the test
    // instead.
    if (it == found.end()) throw std::runtime_error("not found: " + relative);
    return *it;
  };
  const FileEntry& folder = find("secret folder");
  EXPECT_TRUE(folder.is_dir);
  EXPECT_EQ(folder.kind, FileKind::Folder);
  EXPECT_FALSE(folder.size);
  const FileEntry& exact = find("exact.txt");
  EXPECT_FALSE(exact.is_dir);
  EXPECT_EQ(exact.kind, FileKind::Document);
  EXPECT_EQ(exact.size, 1'048'576u);
  EXPECT_TRUE(exact.modified);
  const FileEntry& link = find("link");
  // The link points to a folder yet is described as itself, in line with the walk not entering it.
  EXPECT_FALSE(link.is_dir);
  EXPECT_EQ(link.name, "link");
  // Each invalid byte becomes one replacement character in the displayed name, while the path that
  // found the entry still has the original bytes.
  EXPECT_EQ(find(invalid_name).name,
            "\ufffd\ufffd"
            "bad.txt");
  EXPECT_EQ(find(jamo_name).name, jamo_name);  // the name as stored, not composed
}

TEST(NativeFolderSearch, WhiteSpaceGivesThePlainListingAndFailuresEndTheSearch) {
  SearchTree tree;
  // Every setting is on, to show that a blank query bypasses them and gives the same items in the
  // same order as the listing.
  auto plain = native_search_directory_entries(tree.root, " \t", options(true, true, true));
  auto listing = native_list_directory_entries(tree.root);
  ASSERT_TRUE(plain && listing);
  EXPECT_EQ(testing::relative_paths(*plain, tree.root), testing::relative_paths(*listing, tree.root));

  auto missing = native_search_directory_entries(tree.temp / "gone", "x", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);

  // Set before the call, so the search must end with an error and not with an empty or partial
  // list.
  std::atomic<bool> cancel = true;
  auto cancelled = native_search_directory_entries(tree.root, "x", {}, &cancel);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().kind(), ErrorKind::Interrupted);
}

// The names of a folder in the order its reader yields them.
std::vector<std::string> reader_order(const fs::path& folder) {
  std::vector<std::string> names;
  auto reader = platform::DirectoryReader::open(folder);
  while (auto item = reader->next()) names.push_back((*item)->name);
  return names;
}

Paths sorted(Paths paths) {
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(NativeFolderSearch, StopsAtTheFirst512ResultsBreadthFirst) {
  TempFolder temp;
  for (int i = 0; i < 300; ++i) temp.file("top-" + std::to_string(i));
  for (int i = 0; i < 300; ++i) temp.file("deep/top-" + std::to_string(i));
  auto found = native_search_directory_entries(temp.path(), "top", {});
  ASSERT_TRUE(found);
  // The folder name "deep" does not match, so the 512 are 300 from the top and 212 from below.
  // Only 301 + 212 = 513 entries need examining, far from the other limit.
  ASSERT_EQ(found->size(), 512u);
  // The whole top folder first, then the first 212 its subfolder yields.
  Paths expected;
  for (int i = 0; i < 300; ++i) expected.push_back("top-" + std::to_string(i));
  // The file system decides this order, so it is read back from the folder instead of being
  // assumed.
  const std::vector<std::string> deep = reader_order(temp / "deep");
  for (int i = 0; i < 212; ++i) expected.push_back("deep/" + deep[i]);
  EXPECT_EQ(sorted(testing::relative_paths(*found, temp.path())), sorted(expected));
}

TEST(NativeFolderSearch, StopsAfterThe4096thExaminedEntry) {
  TempFolder temp;
  for (int i = 0; i < 4200; ++i) temp.file("hit-" + std::to_string(i));
  temp.file(".git/hit-inside");  // skipped, yet examined
  const std::vector<std::string> order = reader_order(temp.path());
  Paths expected;
  // The folder holds 4,201 entries, so these indices are in range. If .git falls among the first
  // 4,096 it uses up a place without giving a result, and 4,095 names are expected.
  for (int i = 0; i < 4096; ++i) {
    if (order[i] != ".git") expected.push_back(order[i]);
  }
  // Every entry matches: only the examined-entry limit stops the walk.
  auto found = native_search_directory_entries(temp.path(), "hit", {}, nullptr, {.results = 100000});
  ASSERT_TRUE(found);
  EXPECT_EQ(sorted(testing::relative_paths(*found, temp.path())), sorted(expected));

  auto all =
      native_search_directory_entries(temp.path(), "hit", {}, nullptr, {.results = 100000, .examined_entries = 100000});
  ASSERT_TRUE(all);
  // With both limits raised each of the 4,200 files is found, and the one inside .git still is
  // not.
  EXPECT_EQ(all->size(), 4200u);
}

TEST(NativeFolderSearch, EntryTestAndEntryBuilderStandAlone) {
  SearchTree tree;
  const struct {
    const char* relative;
    const char* query;
    NativeFolderOptionsSearchOptions settings;
    bool matches;
  } cases[] = {
      {"notes.md", "secret", options(true, false, false), true},
      {"notes.md", "secret", options(false, false, false), false},
      {"notes.md", "ext:md", options(true, false, false), true},
      {"notes.md", "secret*", options(true, false, false), false},  // structured: names only
      {"docs.zip", "secret-plan", options(false, false, true), true},
      {"docs.zip", "secret-plan", options(true, false, false), false},
      {"names.tar.gz", "secret-late", options(false, false, true), false},
      {"names.tar.gz", "n199", options(false, false, true), true},
      {"pipe", "secret", options(true, false, false), false},
  };
  for (const auto& c : cases) {
    const fs::path path = tree.root / c.relative;
    // The relative path doubles as the entry's name, which works because each of these items lies
    // directly in root. n199 is the 200th archive entry and matches; secret-late, the 201st, does
    // not.
    EXPECT_EQ(
        native_search_entry_matches(path, c.relative, FileKind::from_path(path, false), false, c.query, c.settings),
        c.matches)
        << c.relative << " / " << c.query;
  }
}

}  // namespace
}  // namespace quillmere::native
