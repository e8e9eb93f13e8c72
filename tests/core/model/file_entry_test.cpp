/*
 * Checks the two ways an entry gets its path: listed, from a folder and a name, or placed, with a
 * whole path set apart from its name. Both must answer as the std::filesystem::path they stand
 * for. same_path_as compares as paths do, so doubled separators don't matter, while path_is
 * compares bytes. The last test has copies outlive their listing and the folder object.
 */
#include "model/file_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "paths/path_parts.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// Sets the name and the path independently, so that tests can make the two disagree.
FileEntry placed(const std::string& name, const fs::path& path) {
  FileEntry entry;
  entry.name = name;
  entry.set_path(path);
  return entry;
}

TEST(FileEntry, AListedEntryIsItsFolderJoinedWithItsName) {
  struct Case {
    const char* folder;
    const char* name;
  };
  // Spellings a listing may be given: the root, a trailing separator, a
  // relative folder, none at all.
  const Case cases[] = {{"/", "etc"},           {"/data/photos", "a.PNG"}, {"/data/photos/", ".profile"},
                        {"/data//x/.", "b.rs"}, {"relative", "notes.txt"}, {"", "bare"}};
  for (const auto& c : cases) {
    const FileEntry entry = FileEntry::in_folder(SharedFolderPath(c.folder), c.name);
    const fs::path joined = fs::path(c.folder) / c.name;
    // Comparing the native strings catches a doubled separator that path equality would forgive:
    // "/" with "etc" must give "/etc", and "" with "bare" must give "bare", without a leading
    // slash.
    EXPECT_EQ(entry.path().native(), joined.native()) << c.folder;
    std::string text = "kept:";
    entry.append_path_text(text);
    EXPECT_EQ(text, "kept:" + joined.native()) << c.folder;
    EXPECT_EQ(entry.extension(), path_extension_view(joined)) << c.folder;
    EXPECT_EQ(FileKind::from_extension(entry.extension(), false), FileKind::from_path(joined, false)) << c.folder;
  }
}

TEST(FileEntry, APlacedEntryKeepsItsWholePathWhateverItsName) {
  // Names that are not the last component: a root, a name made readable, a
  // name precomposed for display.
  const FileEntry root = placed("/", "/");
  EXPECT_EQ(root.path(), fs::path("/"));
  EXPECT_FALSE(root.extension());
  const FileEntry unreadable = placed("bad-\xEF\xBF\xBD.txt", "/f/bad-\xff.txt");
  EXPECT_EQ(unreadable.path().native(), "/f/bad-\xff.txt");
  std::string text;
  unreadable.append_path_text(text);
  EXPECT_EQ(text, "/f/bad-\xff.txt");
  EXPECT_EQ(unreadable.extension(), std::optional<std::string_view>("txt"));
  // The name x has no extension, so PNG can only come from the path, and the slash at its end must
  // not hide it.
  EXPECT_EQ(placed("x", "/f/Photo.PNG/").extension(), std::optional<std::string_view>("PNG"));
  EXPECT_EQ(FileEntry().path(), fs::path());

  // Placing a listed entry elsewhere leaves its name alone.
  FileEntry moved = FileEntry::in_folder(SharedFolderPath("/f"), "a");
  moved.set_path("/g/b");
  EXPECT_EQ(moved.path(), fs::path("/g/b"));
  EXPECT_EQ(moved.name, "a");
}

TEST(FileEntry, SamePathAsComparesAsThePathsDo) {
  const SharedFolderPath folder("/f");
  const FileEntry a = FileEntry::in_folder(folder, "a");
  struct Case {
    FileEntry other;
    bool same;
  };
  const Case cases[] = {
      {FileEntry::in_folder(folder, "a"), true},
      {FileEntry::in_folder(folder, "A"), false},
      {FileEntry::in_folder(SharedFolderPath("/f"), "a"), true},   // another listing of the folder
      {FileEntry::in_folder(SharedFolderPath("/f/"), "a"), true},  // spelled otherwise
      {FileEntry::in_folder(SharedFolderPath("//f"), "a"), true},
      {FileEntry::in_folder(SharedFolderPath("/g"), "a"), false},
      {placed("a", "/f/a"), true},
      {placed("a", "/f//a"), true},
      {placed("a", "/f/a/b"), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(a.same_path_as(c.other), c.same) << c.other.path();
    EXPECT_EQ(c.other.same_path_as(a), c.same) << c.other.path();
    // Holds the expected column to what std::filesystem::path itself answers, so the table can't
    // drift from path equality.
    EXPECT_EQ(a.same_path_as(c.other), a.path() == c.other.path()) << c.other.path();
    // Byte for byte: other spellings are other paths.
    EXPECT_EQ(c.other.path_is(a.path()), c.other.path().native() == "/f/a") << c.other.path();
  }
  for (const char* other : {"/f/a", "/f/a/", "/f/ab", "/f", "/f/", "/fa", "/f//a", "f/a", ""}) {
    EXPECT_EQ(a.path_is(other), std::string_view(other) == "/f/a") << other;
    // The folder "/" already ends in a separator, so its entry f must match "/f" with no second
    // slash added.
    EXPECT_EQ(FileEntry::in_folder(SharedFolderPath("/"), "f").path_is(other), std::string_view(other) == "/f") << other;
  }
  EXPECT_TRUE(placed("x", "/f/a").same_path_as(placed("y", "/f/a")));
}

TEST(FileEntry, CopiesOutliveTheListingOnAnyThread) {
  std::vector<FileEntry> listing;
  {
    // The folder object ends with this block, before any thread starts, so the entries must keep
    // its path usable by themselves.
    const SharedFolderPath folder("/a/folder/with/a/long/enough/path/to/live/on/the/heap");
    for (int i = 0; i < 1000; ++i) listing.push_back(FileEntry::in_folder(folder, "item-" + std::to_string(i)));
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each capture copies the listing on this thread while earlier threads may already be copying
    // and dropping entries of their own, so copies made from one folder come and go on several
    // threads at once.
    threads.emplace_back([copy = listing] {
      std::vector<FileEntry> more(copy.begin(), copy.end());
      more.clear();
    });
  }
  for (auto& thread : threads) thread.join();
  std::vector<FileEntry> kept = listing;
  listing.clear();
  EXPECT_EQ(kept[999].path(), fs::path("/a/folder/with/a/long/enough/path/to/live/on/the/heap/item-999"));
}

}  // namespace
}  // namespace quillmere
