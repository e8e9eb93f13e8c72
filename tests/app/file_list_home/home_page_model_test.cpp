#include "native/file_list_home/home_page_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/file_list/file_list_test_entries.h"
#include "app/file_list/walk_fixture.h"
#include "native/localization/language.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using quillmere::testing::TempFolder;
using testing::dated_file;
using testing::relative_paths;
using Names = std::vector<std::string>;

TEST(NativeHomePinned, StandardFoldersThenPinsWithinTheLimit) {
  TempFolder temp;
  const fs::path home = temp.folder("home");
  for (const char* name : {"Videos", "Desktop", "Documents", "Downloads", "Movies"})
    temp.folder(fs::path("home") / name);
  temp.file("home/Music", "a file");
  fs::create_directory_symlink(temp.folder("elsewhere/pics"), home / "Pictures");

  auto standard = native_home_pinned_entries_with_user_paths(home, {}, 12);
  ASSERT_TRUE(standard.has_value());
  EXPECT_EQ(testing::names_of(*standard), (Names{"Desktop", "Downloads", "Documents", "Pictures", "Videos"}));
  // A linked standard folder keeps its place under the home folder.
  EXPECT_EQ((*standard)[3].path(), home / "Pictures");
  EXPECT_TRUE((*standard)[3].is_dir);

  // Pins: a repeat of a standard folder, a missing path, a file and a
  // repeat of a pin are skipped; the pins keep their order.
  std::vector<fs::path> pins = {home / "Desktop/",  temp.folder("work/zeta"),  temp / "gone",
                                temp.file("a.txt"), temp.folder("work/alpha"), temp / "work/zeta"};
  auto pinned = native_home_pinned_entries_with_user_paths(home, pins, 12);
  ASSERT_TRUE(pinned.has_value());
  EXPECT_EQ(testing::names_of(*pinned),
            (Names{"Desktop", "Downloads", "Documents", "Pictures", "Videos", "zeta", "alpha"}));

  // The limit cuts the pins first, then the standard folders.
  for (int i = 0; i < 10; ++i) pins.push_back(temp.folder("more/p" + std::to_string(i)));
  EXPECT_EQ(native_home_pinned_entries_with_user_paths(home, pins, 12)->size(), 12u);
  EXPECT_EQ(testing::names_of(*native_home_pinned_entries_with_user_paths(home, pins, 3)),
            (Names{"Desktop", "Downloads", "Documents"}));
  EXPECT_EQ(testing::names_of(native_user_pinned_entries(pins, 2)), (Names{"Desktop", "zeta"}));

  // Only the home folder itself fails the list.
  EXPECT_EQ(native_home_pinned_entries_with_user_paths(temp / "nobody", pins, 12).error().kind(), ErrorKind::NotFound);
  auto not_folder = native_home_pinned_entries_with_user_paths(temp / "a.txt", pins, 12);
  EXPECT_EQ(not_folder.error(), IoError::make(ErrorKind::InvalidInput, "home pinned root is not a folder"));
}

TEST(NativeHomePinned, OrderOfStandardNames) {
  const struct {
    const char* name;
    std::optional<std::size_t> order;
  } cases[] = {{"Desktop", 0}, {"desktop", 0}, {"DOWNLOADS", 1}, {"Documents", 2}, {"pictures", 3},
               {"Music", 4},   {"Videos", 5},  {"Movies", {}},   {"Desktop2", {}}, {"", {}}};
  for (const auto& c : cases) EXPECT_EQ(native_home_pinned_order(c.name), c.order) << c.name;

  // Entries from elsewhere: folders with a pinned order only, in that order.
  std::vector<FileEntry> entries = {testing::folder_entry("music"), testing::folder_entry("Other"),
                                    testing::file_entry("Desktop"), testing::folder_entry("DESKTOP"),
                                    testing::folder_entry("Music")};
  // Equal lower-case names: by path.
  EXPECT_EQ(testing::names_of(native_home_pinned_entries_for_view(entries, 12)), (Names{"DESKTOP", "Music", "music"}));
}

TEST(NativeHomeRecent, NewestFilesOfABoundedBreadthFirstWalk) {
  TempFolder temp;
  const fs::path home = temp.folder("home");
  dated_file(temp, "home/old.txt", 1000);
  dated_file(temp, "home/b-tie.txt", 5000);
  dated_file(temp, "home/A-tie.txt", 5000);
  dated_file(temp, "home/.hidden/secret.txt", 9000);  // hidden folders are walked
  dated_file(temp, "home/Library/cache.db", 8000);    // so are library folders
  dated_file(temp, "home/deep/er/est.txt", 7000);
  // A link to a folder is a file here and is never followed, even in a loop.
  fs::create_directory_symlink(home, home / "loop");
  testing::set_modified(home / "loop", 3000);

  auto recent = native_home_recent_entries_bounded(home, 20, 2000);
  ASSERT_TRUE(recent.has_value());
  EXPECT_EQ(relative_paths(*recent, home), (Names{".hidden/secret.txt", "Library/cache.db", "deep/er/est.txt",
                                                  "A-tie.txt", "b-tie.txt", "loop", "old.txt"}));
  EXPECT_FALSE((*recent)[5].is_dir);

  // The file limit keeps the newest; ties at the cut are decided by name.
  EXPECT_EQ(relative_paths(*native_home_recent_entries_bounded(home, 4, 2000), home),
            (Names{".hidden/secret.txt", "Library/cache.db", "deep/er/est.txt", "A-tie.txt"}));
  // The folder budget counts folders taken: 1 reads the root only; 4 reads
  // the root and its three folders, but not deep/er.
  EXPECT_EQ(relative_paths(*native_home_recent_entries_bounded(home, 20, 1), home),
            (Names{"A-tie.txt", "b-tie.txt", "loop", "old.txt"}));
  auto shallow = native_home_recent_entries_bounded(home, 20, 4);
  EXPECT_EQ(shallow->size(), 6u);  // everything but the file two levels down
  EXPECT_TRUE(native_home_recent_entries_bounded(home, 20, 0)->empty());

  EXPECT_EQ(native_home_recent_entries_bounded(temp / "none", 20, 2000).error().kind(), ErrorKind::NotFound);
  std::atomic<bool> cancel = true;
  EXPECT_EQ(native_home_recent_entries_bounded(home, 20, 2000, &cancel).error().kind(), ErrorKind::Interrupted);
}

// The desktop's cache and the program's own settings and state change all
// the time: left out, they cannot crowd the user's files out of the list.
TEST(NativeHomeRecent, TheCacheSettingsAndStateFoldersAreLeftOut) {
  TempFolder temp;
  const fs::path home = temp.folder("home");
  dated_file(temp, "home/report.txt", 1000);
  dated_file(temp, "home/.cache/Quillmere for Mac/quicklook/v2/a1.png", 9000);
  dated_file(temp, "home/.config/quillmere/settings", 8000);
  dated_file(temp, "home/.config/other/prefs", 7000);  // another program's settings are the user's
  dated_file(temp, "home/.local/state/quillmere/operation.journal", 6000);
  const std::vector<fs::path> excluded = native_home_recent_excluded_folders(
      nullptr, home.c_str(), home / ".config" / "quillmere", home / ".local" / "state" / "quillmere/");
  EXPECT_EQ(excluded, (std::vector<fs::path>{home / ".cache", home / ".config" / "quillmere",
                                             home / ".local" / "state" / "quillmere"}));
  auto recent = native_home_recent_entries_bounded(home, 20, 2000, nullptr, excluded);
  ASSERT_TRUE(recent.has_value());
  EXPECT_EQ(relative_paths(*recent, home), (Names{".config/other/prefs", "report.txt"}));

  // $XDG_CACHE_HOME names the cache when it is absolute; no home, no state: those are left out.
  EXPECT_EQ(native_home_recent_excluded_folders("/var/cache/ann", "/home/ann", std::nullopt, std::nullopt),
            std::vector<fs::path>{"/var/cache/ann"});
  EXPECT_EQ(native_home_recent_excluded_folders("relative", nullptr, std::nullopt, std::nullopt),
            std::vector<fs::path>{});
}

TEST(NativeHomeRecent, UnreadableAndOddlyNamedFoldersAreWalkedPast) {
  TempFolder temp;
  const fs::path home = temp.folder("home");
  dated_file(temp, "home/sealed/inside.txt", 4000);
  dated_file(temp, "home/later/seen.txt", 2000);
  // A folder whose name is not UTF-8 is walked like any other.
  const fs::path odd = home / std::string("caf\xe9", 4);
  fs::create_directory(odd);
  std::ofstream(odd / "in-odd.txt") << "x";
  testing::set_modified(odd / "in-odd.txt", 3000);
  if (geteuid() != 0) fs::permissions(home / "sealed", fs::perms::none);

  auto recent = native_home_recent_entries_bounded(home, 20, 2000);
  ASSERT_TRUE(recent.has_value());
  Names expected = {"in-odd.txt", "seen.txt"};
  if (geteuid() == 0) expected.insert(expected.begin(), "inside.txt");  // permissions do not bind root
  EXPECT_EQ(testing::names_of(*recent), expected);
  fs::permissions(home / "sealed", fs::perms::owner_all);
}

TEST(NativeHomeRecent, OrderOfFinishedEntries) {
  std::vector<FileEntry> entries = {testing::file_entry("undated.txt"), testing::file_entry("b.txt", 1, 50),
                                    testing::folder_entry("newest-folder", 99), testing::file_entry("a.txt", 1, 50),
                                    testing::file_entry("c.txt", 1, 60)};
  EXPECT_EQ(testing::names_of(native_home_recent_entries_for_view(entries, 20)),
            (Names{"c.txt", "a.txt", "b.txt", "undated.txt"}));
  EXPECT_EQ(testing::names_of(native_home_recent_entries_for_view(entries, 2)), (Names{"c.txt", "a.txt"}));
}

TEST(NativeHomeSummary, PinnedAndRecentCounts) {
  if (native_system_language() != NativeLanguage::English) GTEST_SKIP() << "texts follow the process language";
  const struct {
    std::size_t pinned, recent;
    const char* text;
  } cases[] = {{1, 0, "1 pinned folder in Home."},
               {0, 0, "0 recent items in Home."},
               {0, 1, "1 recent item in Home."},
               {6, 20, "6 pinned folders and 20 recent items in Home."},
               {1, 1, "1 pinned folder and 1 recent item in Home."}};
  for (const auto& c : cases) EXPECT_EQ(native_home_summary_text(c.pinned, c.recent), c.text);
}

TEST(NativeHomeQuery, KeepsNamesOrPathsContainingTheTrimmedQuery) {
  std::vector<FileEntry> entries = {testing::folder_entry("Documents"),
                                    testing::file_entry("notes.txt", {}, {}, "/x/DOCS"),
                                    testing::file_entry("photo.jpg"), testing::file_entry("Straße.txt")};
  const struct {
    const char* query;
    Names kept;
  } cases[] = {{"   ", {"Documents", "notes.txt", "photo.jpg", "Straße.txt"}},
               {"", {"Documents", "notes.txt", "photo.jpg", "Straße.txt"}},
               {" DOC ", {"Documents", "notes.txt"}},
               {"/data/PH", {"photo.jpg"}},
               {"STRASSE", {}},
               {"straße", {"Straße.txt"}},
               {"zzz", {}}};
  for (const auto& c : cases) {
    std::vector<FileEntry> kept = entries;
    retain_entries_matching_query(kept, c.query);
    EXPECT_EQ(testing::names_of(kept), c.kept) << c.query;
  }
}

}  // namespace
}  // namespace quillmere::native
