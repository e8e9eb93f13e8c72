/*
 * Checks a bounded, ordered list of folder and view mode pairs, with the oldest setting at the
 * front. Pairs enter through set or from_storage_value, are looked up with
 * resolve_native_file_view_mode, and leave as text through storage_value, one line per pair: mode
 * token, tab, path.
 */
#include "native/per_folder_view/per_folder_view_modes.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using Mode = NativeFileViewMode;

TEST(NativePerFolderViewModes, KeepsTheNewest200) {
  NativePerFolderViewModes modes;
  // With 201 different folders against 200 places, the last set pushes out the oldest pair,
  // "/f/0".
  for (int i = 0; i < 201; ++i) modes.set("/f/" + std::to_string(i), Mode::Tiles);
  EXPECT_EQ(modes.entries().size(), 200u);
  EXPECT_EQ(modes.entries().front().first, "/f/1");
  // A folder without a pair gets a default picked by the second argument: Details for false,
  // LargeIcons for true.
  EXPECT_EQ(resolve_native_file_view_mode("/f/0", false, modes), Mode::Details);
  EXPECT_EQ(resolve_native_file_view_mode("/f/0", true, modes), Mode::LargeIcons);
  EXPECT_EQ(resolve_native_file_view_mode("/f/200", false, modes), Mode::Tiles);
}

TEST(NativePerFolderViewModes, SameFolderSpelledTwiceIsOnePairMovedToTheEnd) {
  NativePerFolderViewModes modes;
  modes.set("/Users/me/Pictures", Mode::LargeIcons);
  modes.set("/other", Mode::List);
  // The doubled and trailing slashes match the first spelling, so its pair is replaced and moves
  // behind "/other".
  modes.set("/Users/me//Pictures/", Mode::Tiles);
  ASSERT_EQ(modes.entries().size(), 2u);
  EXPECT_EQ(modes.entries().back().second, Mode::Tiles);
  EXPECT_EQ(resolve_native_file_view_mode("/Users/me/./Pictures", false, modes), Mode::Tiles);
  // ".." and letter case make other folders.
  EXPECT_EQ(resolve_native_file_view_mode("/Users/me/x/../Pictures", false, modes), Mode::Details);
  EXPECT_EQ(resolve_native_file_view_mode("/users/me/Pictures", false, modes), Mode::Details);
}

TEST(NativePerFolderViewModes, StoredTextReadAndWritten) {
  const struct {
    const char* text;
    std::string stored_again;
  } cases[] = {
      {"tiles\t/a\ndetails\t/a", "details\t/a"},
      {"Tiles\t/a\n tiles\t/b\ntiles /c\ncontent\t\nlist\t/d\r\n", "list\t/d"},
      {"extra-large-icons\t/x\ty\nsmall-icons\t/z", "extra-large-icons\t/x\ty\nsmall-icons\t/z"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // Unreadable lines are dropped: wrong letter case, a leading space, no tab, an empty path. The
    // first tab alone splits a line, so "/x\ty" stays one path.
    const auto modes = NativePerFolderViewModes::from_storage_value(c.text, 200);
    EXPECT_EQ(modes.storage_value(), c.stored_again) << c.text;
    EXPECT_EQ(modes.capacity(), 200u);
  }
  // Newest lines survive a small capacity.
  const auto small = NativePerFolderViewModes::from_storage_value("list\t/1\nlist\t/2\ntiles\t/3", 2);
  EXPECT_EQ(small.storage_value(), "list\t/2\ntiles\t/3");
}

TEST(NativePerFolderViewModes, InvalidUtf8PathsAreWrittenLossily) {
  NativePerFolderViewModes modes;
  modes.set(std::string("/bad\xff"), Mode::List);
  // The byte 0xFF cannot occur in UTF-8 and becomes U+FFFD, written as EF BF BD.
  EXPECT_EQ(modes.storage_value(), "list\t/bad\xEF\xBF\xBD");
  for (const auto mode : Mode::all) {
    EXPECT_EQ(native_file_view_mode_from_storage_token(Mode(mode).token()), Mode(mode));
  }
  EXPECT_EQ(native_file_view_mode_from_storage_token("Details"), std::nullopt);
}

}  // namespace
}  // namespace quillmere::native
