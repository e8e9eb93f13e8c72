/*
 * Checks the texts that keep the pinned, favorite and recent folders, one path per line. Writing
 * and reading apply the same filter: only absolute paths, each once, in the order given. The
 * recent list is also cut to ten, while pins are not, and favorites share the writer of the pins.
 * The last test takes all three lists through a settings file and back.
 */
#include "native/navigation/stored_folder_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/support/temp_folder.h"
#include "platform/settings_store.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

// Paths are compared without regard to trailing slashes and "." parts, and the first spelling is
// kept: "/a/", "/b/./" and "/c//" add nothing after /a, /b and /c.
TEST(StoredFolderLists, WritingSkipsRelativePathsAndRepeatsAndCapsOnlyRecentFolders) {
  const Paths given = {"/a", "relative", "/b", "/a/", "/c", "/b/./", "/c//"};
  EXPECT_EQ(native_recent_folder_paths_storage_value(given), "/a\n/b\n/c");
  EXPECT_EQ(native_quick_access_pinned_paths_storage_value(given), "/a\n/b\n/c");

  // The cut keeps the start of the list, /folder0 to /folder9, and drops the last two.
  Paths twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back("/folder" + std::to_string(i));
  EXPECT_EQ(native_recent_folder_paths_from_storage_value(native_recent_folder_paths_storage_value(twelve)),
            Paths(twelve.begin(), twelve.begin() + 10));
  EXPECT_EQ(native_quick_access_pinned_paths_from_storage_value(native_quick_access_pinned_paths_storage_value(twelve)),
            twelve);
  EXPECT_EQ(native_recent_folder_paths_storage_value(Paths{}), "");
  EXPECT_EQ(native_quick_access_pinned_paths_storage_value(Paths{"relative"}), "");
}

// Apart from line ends, a line is taken exactly as it stands. A trailing blank belongs to the
// name, ".." is not resolved, and "~" is not expanded, so "~/home" counts as relative and is
// skipped.
TEST(StoredFolderLists, ParsingSkipsWhatCannotBeUsed) {
  struct Case {
    std::string text;
    Paths expected;
  };
  const Case cases[] = {
      // A lone carriage return, a CRLF line, an empty line, a last line whose "\r" stays.
      {"\r\n/a\r\n\n/b\r", {"/a", "/b\r"}},
      {" /a", {}},                    // a leading blank makes it relative
      {"/x\n/x/\n/X", {"/x", "/X"}},  // the same path once; case matters
      {"", {}},
      {"\n\n\n", {}},
      {"relative\n~/home\n/ok\n", {"/ok"}},
      {"/trailing blank \n/a/../b", {"/trailing blank ", "/a/../b"}},
  };
  // No row has more than ten paths, so both readers must agree on all of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(native_quick_access_pinned_paths_from_storage_value(c.text), c.expected);
    EXPECT_EQ(native_recent_folder_paths_from_storage_value(c.text), c.expected);
  }
  // Eleven lines fed straight to the readers show that reading applies the cut by itself, even to
  // a text the writer would not have produced.
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "/r" + std::to_string(i) + "\n";
  EXPECT_EQ(native_recent_folder_paths_from_storage_value(eleven).size(), 10u);
  EXPECT_EQ(native_quick_access_pinned_paths_from_storage_value(eleven).size(), 11u);
}

// The byte E9 alone is not valid UTF-8 and becomes U+FFFD, the bytes EF BF BD. The change is one
// way: reading the text back gives a different path from the one on disk.
TEST(StoredFolderLists, InvalidUtf8IsWrittenReplaced) {
  const Paths given = {fs::path(std::string("/caf\xE9"))};
  EXPECT_EQ(native_quick_access_pinned_paths_storage_value(given), "/caf\xEF\xBF\xBD");
}

// The list starts with the given folder or with nothing. A link to a folder counts as a folder and
// is kept under the path of the link, not of its target.
TEST(StoredFolderLists, StartListHoldsOnlyAnExistingAbsoluteFolder) {
  testing::TempFolder temp;
  temp.file("file.txt");
  temp.folder("real");
  fs::create_directory_symlink(temp / "real", temp / "link");
  EXPECT_EQ(native_initial_recent_folder_paths(temp / "real"), Paths{temp / "real"});
  EXPECT_EQ(native_initial_recent_folder_paths(temp / "link"), Paths{temp / "link"});
  EXPECT_TRUE(native_initial_recent_folder_paths(temp / "file.txt").empty());
  EXPECT_TRUE(native_initial_recent_folder_paths(temp / "missing").empty());
  EXPECT_TRUE(native_initial_recent_folder_paths("relative/folder").empty());
}

TEST(StoredFolderLists, RoundTripThroughTheSettingsStoreSkippingMalformedValues) {
  testing::TempFolder temp;
  NativeFolderLists lists;
  // The third pin is the first with a trailing slash. Writing drops it, so two pins are expected
  // back.
  lists.quick_access_pins = {"/pinned/one", "/pinned/two words", "/pinned/one/"};
  lists.favorite_folders = {"/fav"};
  lists.recent_folders = {"/r1", "/r2"};

  // Written, saved to the file, read back into a new store.
  const fs::path file = temp / "settings";
  {
    // The inner block ends this store before the file is opened again, so the second store can
    // only know what was flushed to disk.
    auto store = platform::SettingsStore::open(file);
    store.set("native_quick_access_pinned_paths",
              native_quick_access_pinned_paths_storage_value(lists.quick_access_pins));
    store.set("native_favorite_folder_paths", native_quick_access_pinned_paths_storage_value(lists.favorite_folders));
    store.set("native_recent_folders", native_recent_folder_paths_storage_value(lists.recent_folders));
    ASSERT_TRUE(store.flush().has_value());
  }
  const auto reopened = platform::SettingsStore::open(file);
  // The lists are emptied so that the values checked below must come from the file.
  lists.quick_access_pins.clear();
  lists.favorite_folders.clear();
  lists.recent_folders.clear();
  EXPECT_TRUE(lists.apply_quick_access_pinned_paths_storage(*reopened.get("native_quick_access_pinned_paths")));
  EXPECT_TRUE(lists.apply_favorite_folder_paths_storage(*reopened.get("native_favorite_folder_paths")));
  EXPECT_TRUE(lists.apply_recent_folders_storage(*reopened.get("native_recent_folders")));
  EXPECT_EQ(lists.quick_access_pins, (Paths{"/pinned/one", "/pinned/two words"}));
  EXPECT_EQ(lists.favorite_folders, Paths{"/fav"});
  EXPECT_EQ(lists.recent_folders, (Paths{"/r1", "/r2"}));

  // A value of only unusable lines leaves the list alone; a blank one empties it.
  EXPECT_FALSE(lists.apply_quick_access_pinned_paths_storage(" /a\nrelative"));
  EXPECT_EQ(lists.quick_access_pins.size(), 2u);
  EXPECT_TRUE(lists.apply_recent_folders_storage("\n\n"));
  EXPECT_TRUE(lists.recent_folders.empty());
}

}  // namespace
}  // namespace quillmere::native
