/*
 * Builds the app on folders in a temporary directory and checks the state it holds before any
 * frame is drawn: entries, tabs, location, messages. Depending on its size, a start folder is
 * listed completely during the build, listed quickly and then completed by a background job, or
 * listed in part with the job held back. A set awaited_listing_path marks a job whose result is
 * still to be taken, and accept_listing polls until it clears. The last test checks window sizes,
 * the trash path and two texts, and changes environment variables of the whole process while it
 * runs.
 */
#include "native/app/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "core/support/temp_folder.h"
#include "native/file_list/listing/fast_directory_listing.h"

namespace quillmere::native {
namespace {

std::unique_ptr<NativeQuillmereApp> start_on(const std::filesystem::path& folder, NativeLocationKind location) {
  NativeRunOptions options;
  options.initial_path = folder;
  options.initial_location = location;
  options.initial_view_mode = NativeFileViewMode::Tiles;
  return native_build_app(options);
}

// Waits for the background listing and lets the frame logic take it.
void accept_listing(NativeQuillmereApp& app) {
  // Gives up silently after 2000 rounds, at least four seconds of sleep, so callers check
  // awaited_listing_path themselves. With nothing awaited it returns at once, so a held job has to
  // be started first.
  for (int i = 0; i < 2000 && app.listing.awaited_listing_path; ++i) {
    app.accept_directory_listing_results();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(StartUp, SmallFoldersAreListedFullyLargeOnesQuicklyFirst) {
  testing::TempFolder folder;
  std::filesystem::path small = folder.folder("small");
  std::filesystem::path large = folder.folder("large");
  // 63 and 64 files sit on either side of the limit between a full and a quick listing. Each holds
  // one byte, which gives the size of 1 checked at the end.
  for (int i = 0; i < 63; ++i) folder.file("small/f" + std::to_string(i), "x");
  for (int i = 0; i < 64; ++i) folder.file("large/f" + std::to_string(i), "x");

  auto small_app = start_on(small, NativeLocationKind::Folder);
  EXPECT_FALSE(small_app->listing.awaited_listing_path);
  ASSERT_EQ(small_app->state.entries.size(), 63u);
  EXPECT_TRUE(small_app->state.entries.front().size);
  EXPECT_EQ(small_app->file_view.view_mode, NativeFileViewMode::Tiles);
  EXPECT_FALSE(small_app->status.toast);
  ASSERT_EQ(small_app->tab_bar.tabs.size(), 1u);
  EXPECT_EQ(small_app->tab_bar.tabs.front().title, "small");
  EXPECT_EQ(small_app->folder_lists.recent_folders, (std::vector<std::filesystem::path>{small}));

  auto large_app = start_on(large, NativeLocationKind::Folder);
  ASSERT_TRUE(large_app->listing.awaited_listing_path);
  // Has to be read before accept_listing: the quick listing has names but no sizes, and the job's
  // result fills them in.
  EXPECT_FALSE(large_app->state.entries.front().size);
  accept_listing(*large_app);
  EXPECT_FALSE(large_app->listing.awaited_listing_path);
  ASSERT_EQ(large_app->state.entries.size(), 64u);
  EXPECT_EQ(large_app->state.entries.front().size, 1u);
  EXPECT_EQ(large_app->status.status_message, "Folder details loaded.");
}

// A start folder larger than the part a navigation reads itself opens as
// entering it does: that part at once, the rest and the details from the
// job, which starts once the first frame is on screen.
TEST(StartUp, AFolderLargerThanTheFirstPartStartsWithThatPart) {
  testing::TempFolder folder;
  const std::filesystem::path large = folder.folder("large");
  // Ten files past the first part make the partial count differ from the full one.
  const std::size_t count = native_quick_listing_first_part + 10;
  for (std::size_t i = 0; i < count; ++i) {
    ::close(::open((large / ("f" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  }
  auto app = start_on(large, NativeLocationKind::Folder);
  EXPECT_EQ(app->state.entries.size(), native_quick_listing_first_part);
  // Its job waits until the first frame is on screen.
  EXPECT_FALSE(app->listing.awaited_listing_path);
  // Does here what the first frame would. Without this call no path is awaited, accept_listing
  // returns at once and the entries stay at the first part.
  app->start_work_held_for_first_frame();
  ASSERT_EQ(app->listing.awaited_listing_path, large);
  accept_listing(*app);
  EXPECT_FALSE(app->listing.awaited_listing_path);
  EXPECT_EQ(app->state.entries.size(), count);
  EXPECT_TRUE(app->state.entries.front().modified);
  EXPECT_FALSE(app->status.error_message);
}

TEST(StartUp, AnUnreadableStartFolderOpensEmptyWithTheError) {
  testing::TempFolder folder;
  auto app = start_on(folder / "missing", NativeLocationKind::Folder);
  EXPECT_TRUE(app->state.entries.empty());
  ASSERT_TRUE(app->status.error_message);
  EXPECT_NE(app->status.error_message->find("No such file"), std::string::npos);
  // A folder that failed to open is not remembered as recent, though it stays the current path.
  EXPECT_TRUE(app->folder_lists.recent_folders.empty());
  EXPECT_FALSE(app->listing.awaited_listing_path);
  EXPECT_EQ(app->state.current_path, folder / "missing");
}

TEST(StartUp, LocationWordsSwitchAfterTheFolderIsBuilt) {
  testing::TempFolder folder;
  folder.file("a.txt");
  // The path is an ordinary folder and only the kind says Trash, so the one entry shows that the
  // listing came from the path given.
  auto app = start_on(folder.path(), NativeLocationKind::Trash);
  EXPECT_EQ(app->state.current_path, folder.path());
  EXPECT_EQ(app->state.entries.size(), 1u);
  EXPECT_EQ(app->location_kind, NativeLocationKind::Trash);
  EXPECT_EQ(app->tab_bar.tabs.front().location_kind, NativeLocationKind::Trash);
}

TEST(StartUp, TheCommandLinesGroupingIsReportedWithoutAToast) {
  testing::TempFolder folder;
  NativeRunOptions options;
  options.initial_path = folder.path();
  options.initial_group_key = NativeGroupKey::Size;
  auto app = native_build_app(options);
  EXPECT_EQ(app->file_view.group_key, NativeGroupKey::Size);
  EXPECT_EQ(app->status.status_message, "Grouped by Size.");
  EXPECT_FALSE(app->status.toast);
}

TEST(StartUp, WindowOptionsAndTheTrashFolder) {
  shell::WindowOptions defaults = native_window_options(std::nullopt);
  EXPECT_EQ(defaults.inner_width, 1680.0f);
  EXPECT_EQ(defaults.inner_height, 1000.0f);
  EXPECT_EQ(defaults.min_inner_size, std::pair(460.0f, 700.0f));
  EXPECT_EQ(native_window_options(std::pair(1280.0f, 800.0f)).inner_width, 1280.0f);

  // The values are copied because setenv may invalidate what getenv returned. Afterwards the old
  // pointers are only compared with null, to tell an unset variable from an empty one.
  const char* saved = std::getenv("HOME");
  std::string home = saved != nullptr ? saved : "";
  const char* saved_data = std::getenv("XDG_DATA_HOME");
  std::string data = saved_data != nullptr ? saved_data : "";
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/ann", 1);
  EXPECT_EQ(default_home_trash_folder(), std::filesystem::path("/home/ann/.local/share/Trash"));
  // HOME is still set here, so this shows that XDG_DATA_HOME wins over it.
  setenv("XDG_DATA_HOME", "/data/ann", 1);
  EXPECT_EQ(default_home_trash_folder(), std::filesystem::path("/data/ann/Trash"));
  if (saved != nullptr) setenv("HOME", home.c_str(), 1);
  if (saved_data != nullptr) {
    setenv("XDG_DATA_HOME", data.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }

  EXPECT_EQ(native_about_version_text(), "Version 1.2.32");
  EXPECT_EQ(copy_as_path_toast_message("\"/a\""), "\"/a\"\nCopied to the clipboard.");
}

}  // namespace
}  // namespace quillmere::native
