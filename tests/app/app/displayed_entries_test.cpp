// The window's displayed entries in each location: the folder's rule with
// the hidden-items option and its command, and the pages' lists made on
// background jobs and taken by the frame step.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app/window_test_support.h"
#include "core/support/temp_folder.h"
#include "native/file_list_home/home_page_model.h"
#include "native/formatting_files/search_result_count.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

Names displayed_names(NativeQuillmereApp& app) {
  Names names;
  auto shown = app.displayed_entries();
  EXPECT_TRUE(shown) << shown.error().display_text();
  if (shown) {
    for (const FileEntry& entry : *shown) names.push_back(entry.name);
  }
  return names;
}

// Runs the pages' frame step until a result arrived (a few seconds at most).
bool wait_for_page(NativeQuillmereApp& app) {
  for (int i = 0; i < 500; ++i) {
    if (app.keep_location_pages_current()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(WindowDisplayedEntries, HiddenItemsFollowTheOptionAndItsCommand) {
  quillmere::testing::TempFolder temp;
  const fs::path cache = temp.folder(".cache");
  const fs::path profile = temp.file(".profile", "x");
  const fs::path notes = temp.file("notes.txt", "n");
  temp.file("Thumbs.db", "t");
  auto app = testing::app_on(temp.path());

  EXPECT_EQ(displayed_names(*app), (Names{"notes.txt"}));
  app->handle_ui_command(NativeCommandKind::ToggleHiddenItems);
  EXPECT_TRUE(app->folder_options.folder_options_view.show_hidden);
  EXPECT_EQ(app->status.status_message, native_text("status.hidden_items_shown"));
  EXPECT_EQ(app->status.toast->first, native_text("status.hidden_items_shown"));
  // Protected files stay hidden while that option is on.
  EXPECT_EQ(displayed_names(*app), (Names{".cache", ".profile", "notes.txt"}));

  // Hiding them again takes them out of the selection; the focus moves to
  // what is left.
  app->state.selected_paths = {profile, notes, cache};
  app->state.focus_path = cache;
  app->state.anchor_path = cache;
  app->handle_ui_command(NativeCommandKind::ToggleHiddenItems);
  EXPECT_EQ(app->status.status_message, native_text("status.hidden_items_hidden"));
  EXPECT_EQ(app->state.selected_paths, std::vector<fs::path>{notes});
  EXPECT_EQ(app->state.anchor_path, notes);
  EXPECT_EQ(app->state.focus_path, notes);
  EXPECT_EQ(displayed_names(*app), (Names{"notes.txt"}));

  app->state.selected_paths = {profile};
  app->state.focus_path = profile;
  app->clear_hidden_selection_if_needed();
  EXPECT_TRUE(app->state.selected_paths.empty());
  EXPECT_EQ(app->state.focus_path, std::nullopt);
}

TEST(WindowDisplayedEntries, PagesShowTheirJobsListsAndKeepTheLastUntilTheNextArrives) {
  quillmere::testing::TempFolder temp;
  const fs::path home = temp.folder("home");
  temp.folder("home/Documents");
  temp.folder("home/Pictures");
  temp.file("home/Pictures/sun.png", "png");
  temp.file("home/report.txt", "r");
  auto app = testing::app_on(home);
  app->state.home_path = home;
  app->state.gallery_root = home / "Pictures";

  app->navigate_home();
  // Nothing until the walk reports: the page's heading alone, no error.
  auto source = app->location_page_entries();
  ASSERT_TRUE(source);
  EXPECT_EQ(*source, nullptr);
  EXPECT_TRUE(displayed_names(*app).empty());
  ASSERT_TRUE(wait_for_page(*app));
  // Pinned folders and recent files, sorted as the view sorts, hidden items
  // of the folder rule not applying.
  EXPECT_EQ(displayed_names(*app), (Names{"Documents", "Pictures", "report.txt", "sun.png"}));
  EXPECT_EQ(app->home_empty_selection_summary(),
            Result<std::string>(native_home_summary_text(2, 2)));

  // A refresh keeps the last list shown until the new one arrives.
  temp.file("home/later.txt", "l");
  ASSERT_TRUE(app->perform_command(NativeCommandKind::Refresh));
  EXPECT_EQ(displayed_names(*app).size(), 4u);
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_EQ(displayed_names(*app).size(), 5u);

  ASSERT_TRUE(app->set_search_query("rep"));
  EXPECT_EQ(displayed_names(*app), (Names{"report.txt"}));
  ASSERT_TRUE(app->set_search_query(""));

  app->navigate_gallery();
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_EQ(displayed_names(*app), (Names{"sun.png"}));

  // A Gallery root that cannot be read shows its error until a walk succeeds.
  app->state.gallery_root = home / "missing";
  ASSERT_TRUE(app->perform_command(NativeCommandKind::Refresh));
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_FALSE(app->displayed_entries());
  EXPECT_FALSE(app->displayed_entries());
  app->state.gallery_root = home / "Pictures";
  app->navigate_gallery();
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_EQ(displayed_names(*app), (Names{"sun.png"}));
}

TEST(WindowDisplayedEntries, LocationsAndNetworkFollowTheirRootsAndQuery) {
  quillmere::testing::TempFolder temp;
  const fs::path root = temp.folder("root");
  const fs::path usb = temp.folder("media/USB");
  temp.file("media/USB/holiday.png", "p");
  const fs::path share = temp.folder("net/share");
  auto app = testing::app_on(root);
  app->state.tree_root = root;
  app->volumes.this_pc_volume_roots = {usb};
  app->volumes.network_volume_roots = {share, temp.path() / "net/gone"};
  app->folder_options.folder_options_view.hide_empty_drives = false;

  app->navigate_this_pc();
  EXPECT_FALSE(app->keep_location_pages_current());  // the scan starts
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_EQ(displayed_names(*app), (Names{"root", "USB"}));
  EXPECT_EQ(app->this_pc_empty_selection_summary(),
            Result<std::string>(native_format_text("status.this_pc_count_many", {{"count", "2"}})));

  // A query searches the page's roots; the count follows when the job reports.
  ASSERT_TRUE(app->set_search_query("holi"));
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_EQ(displayed_names(*app), (Names{"holiday.png"}));
  EXPECT_EQ(app->status.status_message, format_search_result_count(1));
  ASSERT_TRUE(app->set_search_query(""));

  app->navigate_network();
  ASSERT_TRUE(wait_for_page(*app));
  // A root that is no longer mounted is left out without an error.
  EXPECT_EQ(displayed_names(*app), (Names{"share"}));
  EXPECT_EQ(app->network_empty_selection_summary(),
            Result<std::string>(native_format_text("status.network_count_one", {{"count", "1"}})));
}

}  // namespace
}  // namespace quillmere::native
