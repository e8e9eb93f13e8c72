// The section rows from real folders: only folders that exist, each once, in
// their order; and the remembered folder tests.

#include "native/navigation_pane/navigation_section_entries.h"

#include <gtest/gtest.h>

#include "core/support/temp_folder.h"
#include "native/navigation_pane/favorites_split.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// Reduces entries to their paths, so one comparison checks the number, the choice and the order of
// the rows together.
std::vector<fs::path> paths_of(const auto& entries) {
  std::vector<fs::path> paths;
  for (const auto& entry : entries) paths.push_back(entry.path);
  return paths;
}

// Of five pins two remain: one is missing, one is a file, and "a/." is the same folder as a. The
// second argument is the folder now open, so b is marked as current and its kind text changes.
TEST(NavigationSectionEntries, QuickAccessPinsThatAreFolders) {
  quillmere::testing::TempFolder temp;
  const fs::path a = temp.folder("a");
  const fs::path b = temp.folder("b");
  const fs::path file = temp.file("file.txt", "x");
  NativeFolderTestCache cache;
  const auto now = NativeInstant::clock::now();
  const auto entries =
      native_quick_access_navigation_entries({a, temp / "gone", file, b, a / "."}, b, cache, now);
  EXPECT_EQ(paths_of(entries), (std::vector<fs::path>{a, b}));
  EXPECT_EQ(entries[0].label, "a");
  EXPECT_FALSE(entries[0].is_current);
  EXPECT_TRUE(entries[1].is_current);
  EXPECT_EQ(entries[1].kind_text, "Open folder");
  EXPECT_EQ(entries[0].kind_text, "Folder");
}

// The known folders of the home come first, then the user's own. Desktop is left out because it is
// a file here. Documents is also among the user's paths, yet it shows once and keeps its own icon,
// and Projects, given twice, shows once.
TEST(NavigationSectionEntries, FavoritesAndLibrariesOfTheHomeFolder) {
  quillmere::testing::TempFolder home;
  home.folder("Documents");
  home.folder("Downloads");
  home.folder("Music");
  home.file("Desktop", "a file, not a folder");
  const fs::path own = home.folder("Projects");
  NativeFolderTestCache cache;
  const auto now = NativeInstant::clock::now();
  const auto favorites = native_favorite_folder_entries_with_user_paths(
      home.path(), {own, home / "Documents", home / "gone", own}, cache, now);
  EXPECT_EQ(paths_of(favorites), (std::vector<fs::path>{home / "Documents", home / "Downloads", own}));
  EXPECT_EQ(favorites[0].label, "Documents");
  EXPECT_EQ(favorites[0].icon, NativeNavigationIcon::Documents);
  EXPECT_EQ(favorites[2].icon, NativeNavigationIcon::UserFolder);
  EXPECT_EQ(favorites[2].label, "Projects");

  // The two sections pick different folders from the same home: Music is a library but no
  // favorite, Downloads the reverse. Without a home folder there are no libraries.
  const auto libraries = native_library_folder_entries(home.path(), cache, now);
  EXPECT_EQ(paths_of(libraries), (std::vector<fs::path>{home / "Documents", home / "Music"}));
  EXPECT_TRUE(native_library_folder_entries(std::nullopt, cache, now).empty());
}

// The time is passed in, so the test can move ahead without waiting.
TEST(NavigationSectionEntries, FolderTestsAreRememberedUntilTheRefresh) {
  quillmere::testing::TempFolder temp;
  const fs::path folder = temp.folder("mount");
  NativeFolderTestCache cache;
  const auto start = NativeInstant::clock::now();
  EXPECT_TRUE(cache.is_folder(folder, start));
  fs::remove(folder);
  // Within the 5 seconds the answer stands: no disk access per frame.
  EXPECT_TRUE(cache.is_folder(folder, start + std::chrono::seconds(4)));
  // The limit is exact: at 5 seconds the disk is asked again, and the folder is found to be gone.
  EXPECT_FALSE(cache.is_folder(folder, start + std::chrono::seconds(5)));
  fs::create_directory(folder);
  // That "no" is now remembered as well. At 6 seconds it is only one second old, so without this
  // call the new folder would still be reported as missing.
  cache.invalidate();
  EXPECT_TRUE(cache.is_folder(folder, start + std::chrono::seconds(6)));
}

// The largest height is the area less the splitter and 46 more: 600 - 10 - 46 = 544. It never
// falls below 112, so an area of 100 still gives 112. In the compact state the height is 24, or
// the whole area if that is smaller, and there is no splitter.
TEST(FavoritesSplit, HeightsOfTheFavoritesArea) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float area, splitter, stored;
    bool compact;
    float height, maximum;
    bool has_splitter;
  };
  const Case cases[] = {
      {600, 10, 156, false, 156, 544, true},
      {600, 10, 0, false, 112, 544, true},       // not above zero: 112
      {600, 10, -20, false, 112, 544, true},
      {600, 10, nan, false, 112, 544, true},
      {600, 10, 5000, false, 544, 544, true},    // cut to what the area allows
      {100, 10, 156, false, 112, 112, true},     // a low pane still gives Favorites 112
      {600, 0, 156, true, 24, 0, false},         // collapsed: the header only
      {10, 0, 156, true, 10, 0, false},
  };
  for (const Case& c : cases) {
    const NativeFavoritesSplit split = native_favorites_split(c.area, c.splitter, c.stored, c.compact);
    EXPECT_FLOAT_EQ(split.favorites_height, c.height) << c.area << " " << c.stored;
    EXPECT_FLOAT_EQ(split.maximum, c.maximum) << c.area << " " << c.stored;
    EXPECT_EQ(split.splitter, c.has_splitter);
  }
  // A dragged height is cut to the maximum given second, so 400 becomes 300 and 200 stays. NaN
  // falls back to 112.
  EXPECT_EQ(native_favorites_split_height_after_drag(nan, 300), 112);
  EXPECT_EQ(native_favorites_split_height_after_drag(400, 300), 300);
  EXPECT_EQ(native_favorites_split_height_after_drag(200, 300), 200);
}

}  // namespace
}  // namespace quillmere::native
