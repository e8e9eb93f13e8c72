/*
 * Checks what a name search does with its hits: which items count, how repeated paths are dropped
 * and how the rest are ordered. The entries are built from path strings instead of being listed
 * from disk. Removing duplicates works batch by batch and carries its memory from one batch to the
 * next, while sorting compares paths relative to the searched folder. The last test runs one table
 * through both forms of the name test.
 */
#include "native/folder_options/search_hit_rules.h"

#include <gtest/gtest.h>

#include "app/file_list/file_list_test_entries.h"
#include "native/folder_options/search_name_rules.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using testing::file_entry;
using Names = std::vector<std::string>;

// The name is the path's last component, which std::filesystem leaves empty after a trailing
// slash, as in "/r/a.txt/"; the path is set separately.
FileEntry at(const std::string& path) {
  FileEntry entry = file_entry(fs::path(path).filename().string());
  entry.set_path(path);
  return entry;
}

std::vector<std::string> paths_of(const std::vector<FileEntry>& entries) {
  std::vector<std::string> out;
  for (const FileEntry& entry : entries) out.push_back(entry.path().string());
  return out;
}

TEST(NativeSearchHitRules, SkippedFoldersAreNoHitsButFilesOfTheSameNameAre) {
  NativeFolderOptionsSearchOptions settings;
  FileEntry folder = at("/r/.git");
  folder.is_dir = true;
  folder.kind = FileKind::Folder;
  FileEntry file = at("/r/.git");
  // The skip rule applies to folders only, so the outcomes differ although both names contain
  // "git".
  EXPECT_FALSE(native_search_hit_test(folder, "git", settings));
  EXPECT_TRUE(native_search_hit_test(file, "git", settings));
  settings.system_directories = true;
  EXPECT_TRUE(native_search_hit_test(folder, "git", settings));
  EXPECT_FALSE(native_search_hit_test(file, "other", settings));

  // A leading dot is enough to skip a name. The two system names are compared whole and without
  // regard to case, so "$recycle.bin2" is kept. The dot in "İ.git" is not the first character.
  const struct {
    const char* name;
    bool skipped;
  } names[] = {{".git", true},
               {".", true},
               {"$RECYCLE.BIN", true},
               {"$recycle.bin", true},
               {"System Volume Information", true},
               {"SYSTEM VOLUME INFORMATION", true},
               {"", false},
               {"$recycle.bin2", false},
               {"system volume", false},
               {"git", false},
               {"İ.git", false}};
  for (const auto& n : names) {
    EXPECT_EQ(native_search_should_skip_system_directory(n.name, {}), n.skipped) << n.name;
    EXPECT_FALSE(native_search_should_skip_system_directory(n.name, {.system_directories = true})) << n.name;
  }
}

TEST(NativeSearchHitRules, DuplicatesGoAndTheOrderIsCaseBlindThenByName) {
  // Two files in four spellings: a doubled or trailing slash does not make another path, and the
  // first spelling stays.
  std::vector<FileEntry> hits = {at("/r/b.txt"), at("/r/a.txt"), at("/r//b.txt"), at("/r/a.txt/")};
  // The caller keeps this set between batches, which is how a path from the first batch is refused
  // in the second.
  std::unordered_set<std::string> seen;
  native_remove_duplicate_search_hits(hits, seen);
  EXPECT_EQ(paths_of(hits), (Names{"/r/b.txt", "/r/a.txt"}));
  std::vector<FileEntry> more = {at("/r/a.txt"), at("/r/c.txt")};
  native_remove_duplicate_search_hits(more, seen);  // paths already taken stay out
  EXPECT_EQ(paths_of(more), (Names{"/r/c.txt"}));

  std::vector<FileEntry> order = {at("/root/B/a.txt"),    at("/root/a/b.txt"), at("/root/B.txt"), at("/root/a.txt"),
                                  at("/elsewhere/0.txt"), at("/root/b.txt"),   at("/root/ab")};
  native_sort_search_hits(order, "/root");
  // "/elsewhere/0.txt" keeps its whole path as its key, which sorts first.
  // "a.txt" before "a/b.txt": "." sorts before "/".
  EXPECT_EQ(paths_of(order), (Names{"/elsewhere/0.txt", "/root/a.txt", "/root/a/b.txt", "/root/ab", "/root/B.txt",
                                    "/root/b.txt", "/root/B/a.txt"}));
  // Compared byte by byte, "B" (0x42) would come before "a" (0x61); with case folded, "a/b.txt"
  // comes before "b/a.txt".
  EXPECT_TRUE(native_search_hit_precedes(at("/root/a/b.txt"), at("/root/B/a.txt"), "/root"));
  EXPECT_FALSE(native_search_hit_precedes(at("/root/B/a.txt"), at("/root/a/b.txt"), "/root"));
  EXPECT_TRUE(native_search_hit_precedes(at("/root/B.txt"), at("/root/b.txt"), "/root"));  // equal keys: by name
}

TEST(NativeSearchHitRules, PathNamesOfEveryComponent) {
  // Nothing is resolved: ".." stays and does not cancel "b". A "." inside the path disappears,
  // while a leading one stays.
  EXPECT_EQ(native_search_path_names("/a/./b/../c\xff"), (Names{"/", "a", "b", "..", "c\ufffd"}));
  EXPECT_EQ(native_search_path_names("./x//y/"), (Names{".", "x", "y"}));
  EXPECT_EQ(native_search_path_names(""), Names{});
}

TEST(NativeSearchNameRules, TheNameTestAndItsPreparedFormAgree) {
  const std::string jamo = "\u1112\u1161\u11ab";  // 한 as conjoining jamo
  // A wildcard pattern has to cover the whole name, so "r*.t?t" refuses "xReadme.txt", while plain
  // text may sit anywhere in it. Only the last extension counts for "ext:", and an empty query or
  // name matches nothing.
  const struct {
    const char* query;
    std::string name;
    bool matches;
  } cases[] = {
      {"report", "Annual REPORT.pdf", true},
      {"ext:pdf", "a.PDF", true},
      {"ext:pdf", "a.pdf.txt", false},
      {"kind:image", "x.png", true},
      {"kind:image", "x.txt", false},
      {"r*.t?t", "Readme.TXT", true},
      {"r*.t?t", "xReadme.txt", false},
      {"한", jamo + ".txt", true},
      {"한", "\u1112.txt", false},
      {"i", "\u0130stanbul", true},
      {"k", "\u212a", true},
      {"é", "\xc3\x89t\xc3\xa9", true},
      {"x", "", false},
      {"", "anything", false},
  };
  for (const auto& c : cases) {
    const std::string query = c.query;
    const fs::path path = fs::path("/f") / c.name;
    const FileKind kind = FileKind::from_path(path, false);
    EXPECT_EQ(native_search_name_matches(path, c.name, kind, query), c.matches) << c.query << " / " << c.name;
    EXPECT_EQ(NativeSearchNameMatcher(query).matches(c.name, c.name, kind), c.matches) << c.query << " / " << c.name;
  }
}

}  // namespace
}  // namespace quillmere::native
