// View Options on the window: the command opens it, its buttons drawn in a
// headless frame apply, keep or drop the edits, and the two clear buttons
// act at once.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "app/app/dialog_frame_driver.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;

struct Window {
  quillmere::testing::TempFolder folder;
  std::unique_ptr<NativeQuillmereApp> app = testing::app_on(folder.path());
  testing::DialogFrameDriver driver;
};

TEST(FolderOptionsWindow, ApplyKeepsTheDialogOpenOkClosesItCancelDropsTheEdits) {
  Window w;
  w.app->folder_options.folder_options_view.show_extensions = true;
  w.app->handle_ui_command(K::FolderOptions);
  ASSERT_TRUE(w.app->system_dialogs.folder_options_dialog);
  EXPECT_EQ(w.app->status.status_message, "View Options opened.");
  w.driver.frame(*w.app);

  // Ticking "Hide extensions" and Apply turns show-extensions off.
  ASSERT_TRUE(w.driver.click(*w.app, "Hide extensions for known file types"));
  EXPECT_TRUE(w.app->folder_options.folder_options_view.show_extensions);  // not before Apply
  ASSERT_TRUE(w.driver.click(*w.app, "Apply"));
  EXPECT_FALSE(w.app->folder_options.folder_options_view.show_extensions);
  EXPECT_TRUE(w.app->system_dialogs.folder_options_dialog);
  EXPECT_EQ(w.app->status.status_message, "View Options applied.");
  ASSERT_TRUE(w.app->status.toast);

  // A further edit then Cancel: the applied value stays, the edit is gone.
  ASSERT_TRUE(w.driver.click(*w.app, "Show status bar"));
  ASSERT_TRUE(w.driver.click(*w.app, "Cancel"));
  EXPECT_FALSE(w.app->system_dialogs.folder_options_dialog);
  EXPECT_FALSE(w.app->folder_options.folder_options_view.show_extensions);
  EXPECT_TRUE(w.app->folder_options.folder_options_view.show_status_bar);
  EXPECT_EQ(w.app->status.status_message, "View Options cancelled.");

  // OK applies and closes; the tab choice is the General page's.
  w.app->handle_ui_command(K::FolderOptions);
  w.driver.frame(*w.app);
  ASSERT_TRUE(w.driver.click(*w.app, "General"));
  ASSERT_TRUE(w.driver.click(*w.app, "Open each folder in its own window"));
  ASSERT_TRUE(w.driver.click(*w.app, "OK"));
  EXPECT_FALSE(w.app->system_dialogs.folder_options_dialog);
  EXPECT_EQ(w.app->folder_options.folder_options_browse_folders, NativeFolderOptionsBrowseFoldersMode::OwnWindow);

  EXPECT_FALSE(w.app->apply_folder_options_dialog());
  EXPECT_EQ(w.app->apply_folder_options_dialog().error().message(), "folder options dialog is not open");
}

// Applied while Home is shown, the privacy switches make Home again: without
// recent files it lists the pinned folders alone.
TEST(FolderOptionsWindow, ApplyOnHomeMakesItAgainUnderThePrivacySwitches) {
  Window w;
  w.folder.folder("Documents");
  w.folder.file("recent.txt", "r");
  w.app->state.home_path = w.folder.path();
  w.app->navigate_home();
  const auto wait_for_home = [&] {
    for (int i = 0; i < 500; ++i) {
      if (w.app->keep_location_pages_current()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(wait_for_home());
  auto names = [&] {
    std::vector<std::string> shown;
    for (const FileEntry& entry : w.app->displayed_entries().value_or(std::vector<FileEntry>{})) {
      shown.push_back(entry.name.str());
    }
    return shown;
  };
  ASSERT_EQ(names(), (std::vector<std::string>{"Documents", "recent.txt"}));
  w.app->state.selected_paths = {w.folder.path() / "recent.txt"};

  w.app->handle_ui_command(K::FolderOptions);
  w.app->system_dialogs.folder_options_dialog->show_recent_files = false;
  ASSERT_TRUE(w.app->apply_folder_options_dialog());
  ASSERT_TRUE(wait_for_home());
  EXPECT_EQ(names(), std::vector<std::string>{"Documents"});
  EXPECT_TRUE(w.app->state.selected_paths.empty());
}

TEST(FolderOptionsWindow, ClickingASearchOptionsTextChoosesIt) {
  Window w;
  w.app->handle_ui_command(K::FolderOptions);
  w.app->system_dialogs.folder_options_dialog->selected_tab = NativeFolderOptionsTab::Search;
  w.driver.frame(*w.app);
  // The radio button has no text of its own: the bridge names it by the option.
  ASSERT_TRUE(w.driver.click(*w.app, w.app->system_dialogs.folder_options_dialog->search_mode_labels[1]));
  EXPECT_EQ(w.app->system_dialogs.folder_options_dialog->search.mode, NativeFolderOptionsSearchMode::AlwaysContents);
}

TEST(FolderOptionsWindow, TheClearButtonsActAtOnceAndClearSearchHistoryWaitsForAHistory) {
  quillmere::testing::TempFolder home;
  const fs::path cache = home.path() / "cache";
  const fs::path icons = cache / "quillmere" / "quicklook" / "v2" / "icon-64";
  fs::create_directories(icons);
  std::ofstream(icons / "a.png") << "png";
  // The window takes its cache folder when it is made.
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  Window w;

  w.app->handle_ui_command(K::FolderOptions);
  w.app->system_dialogs.folder_options_dialog->selected_tab = NativeFolderOptionsTab::General;
  w.driver.frame(*w.app);
  const NativeAccessibilityNode* clear = testing::DialogFrameDriver::node("Clear search history");
  ASSERT_NE(clear, nullptr);
  EXPECT_FALSE(clear->enabled);

  w.app->search_box.search_history = {"report", "notes"};
  w.app->search_box.search_history_selection = 1;
  w.driver.frame(*w.app);
  ASSERT_TRUE(w.driver.click(*w.app, "Clear search history"));
  EXPECT_TRUE(w.app->search_box.search_history.empty());
  EXPECT_FALSE(w.app->search_box.search_history_selection);
  EXPECT_EQ(w.app->status.status_message, "Search history cleared.");

  ASSERT_TRUE(w.driver.click(*w.app, "View"));
  ASSERT_TRUE(w.driver.click(*w.app, "Clear icon cache"));
  EXPECT_FALSE(fs::exists(cache / "quillmere" / "quicklook" / "v2"));
  EXPECT_EQ(w.app->status.status_message, "Icon cache cleared.");
  // Cancelling afterwards undoes neither.
  ASSERT_TRUE(w.driver.click(*w.app, "Cancel"));
  EXPECT_TRUE(w.app->search_box.search_history.empty());
  ::unsetenv("XDG_CACHE_HOME");
}

}  // namespace
}  // namespace quillmere::native
