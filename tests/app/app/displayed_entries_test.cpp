// The window's displayed entries in each location: the folder's rule with
// the hidden-items option and its command, and the pages' lists made on
// background jobs and taken by the frame step.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/app/window_test_support.h"
#include "app/file_list/file_list_test_entries.h"
#include "core/support/temp_folder.h"
#include "native/file_list_home/home_page_model.h"
#include "native/formatting_files/search_result_count.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Gives the names in the order the window shows them. A failed listing is recorded as a test
// failure with its error text and yields an empty list, so a test that expects no names still
// fails when the entries could not be read.
Names displayed_names(NativeQuillmereApp& app) {
  Names names;
  auto shown = app.displayed_entries();
  EXPECT_TRUE(shown) << shown.error().display_text();
  if (shown) {
    for (const FileEntry& entry : *shown) names.push_back(entry.name.str());
  }
  return names;
}

// Runs the pages' frame step until a result arrived (a few seconds at most).
bool wait_for_page(NativeQuillmereApp& app) {
  // At most 500 tries with 10 ms between them, so about 5 s before giving up. The step itself
  // takes a finished job's result, so the displayed list does not change unless something calls
  // it.
  for (int i = 0; i < 500; ++i) {
    if (app.keep_location_pages_current()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(WindowDisplayedEntries, HiddenItemsFollowTheOptionAndItsCommand) {
  quillmere::testing::TempFolder temp;
  // The two dot names are what the hidden-items option governs: one folder and one file, so both
  // kinds are checked.
  const fs::path cache = temp.folder(".cache");
  const fs::path profile = temp.file(".profile", "x");
  const fs::path notes = temp.file("notes.txt", "n");
  // Falls under the protected-files option instead, so it is missing from both lists below, even
  // the one with hidden items shown.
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
  // Focus and anchor both sit on an item about to disappear. Of the three selected paths only
  // notes.txt survives, so both must land there rather than keep a path that is no longer shown.
  app->state.focus_path = cache;
  app->state.anchor_path = cache;
  app->handle_ui_command(NativeCommandKind::ToggleHiddenItems);
  EXPECT_EQ(app->status.status_message, native_text("status.hidden_items_hidden"));
  EXPECT_EQ(app->state.selected_paths, std::vector<fs::path>{notes});
  EXPECT_EQ(app->state.anchor_path, notes);
  EXPECT_EQ(app->state.focus_path, notes);
  EXPECT_EQ(displayed_names(*app), (Names{"notes.txt"}));

  // Selects a hidden file directly, without the command, to exercise the pruning alone. Nothing of
  // the selection is left this time, so the focus becomes empty instead of moving to notes.txt,
  // which is shown but was not selected.
  app->state.selected_paths = {profile};
  app->state.focus_path = profile;
  app->clear_hidden_selection_if_needed();
  EXPECT_TRUE(app->state.selected_paths.empty());
  EXPECT_EQ(app->state.focus_path, std::nullopt);
}

TEST(WindowDisplayedEntries, TheContentFilterPrunesSelectionFocusAndScrollTargetAndReportsTheCount) {
  quillmere::testing::TempFolder temp;
  const fs::path photo = temp.file("photo.png", "p");
  const fs::path letter = temp.file("letter.txt", "l");
  const fs::path report = temp.file("report.pdf", "r");
  auto app = testing::app_on(temp.path());
  // The letter comes first and holds anchor and focus, yet the Pictures filter drops it. What
  // survives is the photo, which must inherit both.
  app->state.selected_paths = {letter, photo};
  app->state.anchor_path = letter;
  app->state.focus_path = letter;
  // The keyboard focus is on an item outside the selection, and the scroll target on a selected
  // one. Neither passes the filter, so the two fields are checked from different starting points.
  app->items_view.file_list_keyboard_focus = report;
  app->items_view.file_list_scroll_target = letter;
  // Set beforehand so that the test can see a successful filter change clear it.
  app->status.error_message = "earlier";

  ASSERT_TRUE(app->set_content_filter(NativeContentFilter::Pictures));
  EXPECT_EQ(displayed_names(*app), (Names{"photo.png"}));
  EXPECT_EQ(app->state.selected_paths, std::vector<fs::path>{photo});
  EXPECT_EQ(app->state.anchor_path, photo);
  EXPECT_EQ(app->state.focus_path, photo);
  // What is not shown any more is neither focused nor scrolled to.
  EXPECT_EQ(app->items_view.file_list_keyboard_focus, photo);
  EXPECT_EQ(app->items_view.file_list_scroll_target, photo);
  EXPECT_EQ(app->status.status_message, "Filtered by Pictures: 1 item.");
  EXPECT_EQ(app->status.toast->first, "Filtered by Pictures: 1 item.");
  EXPECT_EQ(app->status.error_message, std::nullopt);

  // Clearing the filter brings back all three items but not the earlier selection: the letter was
  // pruned for good and only the photo stays selected.
  ASSERT_TRUE(app->set_content_filter(NativeContentFilter::All));
  EXPECT_EQ(app->status.status_message, "Filter cleared: 3 items.");
  EXPECT_EQ(app->state.selected_paths, std::vector<fs::path>{photo});

  // A filter that keeps nothing empties the selection and its focus.
  ASSERT_TRUE(app->set_content_filter(NativeContentFilter::Archives));
  EXPECT_EQ(app->status.status_message, "Filtered by Archives: 0 items.");
  EXPECT_TRUE(app->state.selected_paths.empty());
  EXPECT_EQ(app->state.anchor_path, std::nullopt);
  EXPECT_EQ(app->state.focus_path, std::nullopt);
  EXPECT_EQ(app->items_view.file_list_keyboard_focus, std::nullopt);
  EXPECT_EQ(app->items_view.file_list_scroll_target, std::nullopt);
}

TEST(WindowDisplayedEntries, TheFilterStaysSetWhenTheEntriesFailAndTheStatusIsLeftAlone) {
  quillmere::testing::TempFolder temp;
  temp.file("a.txt", "a");
  auto app = testing::app_on(temp.path());
  // The location is set directly and the snapshot filled by hand, so the entries the filter reads
  // are a known failure instead of the result of a real walk.
  app->location_kind = NativeLocationKind::Gallery;
  app->pages.gallery.gallery_entries_snapshot = Result<NativeFolderEntries>(
      fail(ErrorKind::PermissionDenied, "permission denied"));
  app->status.status_message = "before";
  // The filter is stored even though reading the entries fails, and it is not rolled back. The
  // caller gets the snapshot's own error, and no count is reported because there is none to give.
  const Status status = app->set_content_filter(NativeContentFilter::Documents);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), ErrorKind::PermissionDenied);
  EXPECT_EQ(app->file_view.content_filter, NativeContentFilter::Documents);
  EXPECT_EQ(app->status.status_message, "before");
  EXPECT_FALSE(app->empty_selection_summary());
}

TEST(WindowDisplayedEntries, GroupingAndExtensionsReportTheirChangeAndExtensionsClearTheError) {
  quillmere::testing::TempFolder temp;
  const fs::path a = temp.file("a.txt", "a");
  auto app = testing::app_on(temp.path());
  app->state.selected_paths = {a};
  // Outlives the grouping changes below and is cleared only by the extensions option, which is the
  // difference between the two setters.
  app->status.error_message = "earlier";

  app->set_group_key(NativeGroupKey::Type);
  EXPECT_EQ(app->file_view.group_key, NativeGroupKey::Type);
  EXPECT_EQ(app->status.status_message, "Grouped by Type.");
  EXPECT_EQ(app->status.toast->first, "Grouped by Type.");
  EXPECT_EQ(app->status.error_message, "earlier");
  // Emptied so that the next check can only pass if choosing the key already in use reports again.
  app->status.status_message.reset();
  app->set_group_key(NativeGroupKey::Type);
  EXPECT_EQ(app->status.status_message, "Grouped by Type.");
  app->set_group_key(NativeGroupKey::None);
  EXPECT_EQ(app->status.status_message, "Grouping cleared.");

  app->set_show_file_name_extensions(true);
  EXPECT_TRUE(app->folder_options.folder_options_view.show_extensions);
  EXPECT_EQ(app->status.status_message, "File name extensions shown.");
  EXPECT_EQ(app->status.error_message, std::nullopt);
  app->set_show_file_name_extensions(false);
  EXPECT_FALSE(app->folder_options.folder_options_view.show_extensions);
  EXPECT_EQ(app->status.toast->first, "File name extensions hidden.");
  EXPECT_EQ(app->state.selected_paths, std::vector<fs::path>{a});
}

TEST(WindowDisplayedEntries, TheSummaryOfNothingSelectedFollowsTheLocationAndTheQuery) {
  quillmere::testing::TempFolder temp;
  temp.file("a.txt", "a");
  temp.file("b.txt", "b");
  temp.file(".hidden", "h");
  auto app = testing::app_on(temp.path());
  // Only exactly one item takes the singular; zero goes with the plural.
  EXPECT_EQ(app->visible_item_count_label(0), "0 items");
  EXPECT_EQ(app->visible_item_count_label(1), "1 item");
  EXPECT_EQ(app->visible_item_count_label(2), "2 items");

  // The folder counts what it shows.
  EXPECT_EQ(*app->empty_selection_summary(), "2 items in folder");
  // A query of nothing but spaces counts as no query, so the summary stays the folder's own.
  app->search_box.search_query = "   ";
  EXPECT_EQ(*app->empty_selection_summary(), "2 items in folder");
  EXPECT_EQ(*testing::app_on(temp.folder("one"))->empty_selection_summary(), "0 items in folder");
  // The window that counts this file is built after it is written, so its listing starts with the
  // file in place.
  temp.file("one/only.txt", "o");
  EXPECT_EQ(*testing::app_on(temp.path() / "one")->empty_selection_summary(), "1 item in folder");

  app->search_box.search_query.clear();
  app->location_kind = NativeLocationKind::Trash;
  // Points the Trash at an empty folder of the test, so the count does not depend on what the
  // user's own Trash holds.
  app->trash_folder = temp.folder("Trash");
  auto trash = app->empty_selection_summary();
  ASSERT_TRUE(trash) << trash.error().display_text();
  EXPECT_EQ(*trash, "0 items in Trash");

  // The Gallery counts its images, whatever the filter keeps.
  app->location_kind = NativeLocationKind::Gallery;
  app->pages.gallery.gallery_entries_snapshot =
      NativeFolderEntries({testing::file_entry("x.png"), testing::file_entry("y.jpg")});
  // Both entries are images, which a folders-only filter would not keep, yet the summary still
  // says two: it counts the snapshot, not the filtered list.
  app->file_view.content_filter = NativeContentFilter::Folders;
  EXPECT_EQ(*app->empty_selection_summary(), "2 images in Gallery.");
  app->pages.gallery.gallery_entries_snapshot = NativeFolderEntries({testing::file_entry("x.png")});
  EXPECT_EQ(*app->empty_selection_summary(), "1 image in Gallery.");
}

TEST(WindowDisplayedEntries, PagesShowTheirJobsListsAndKeepTheLastUntilTheNextArrives) {
  quillmere::testing::TempFolder temp;
  const fs::path home = temp.folder("home");
  temp.folder("home/Documents");
  temp.folder("home/Pictures");
  temp.file("home/Pictures/sun.png", "png");
  temp.file("home/report.txt", "r");
  auto app = testing::app_on(home);
  // Home and Gallery both read from the temporary folder, so the expected lists hold only what was
  // created above.
  app->state.home_path = home;
  app->state.gallery_root = home / "Pictures";

  app->navigate_home();
  // Nothing until the walk reports: the page's heading alone, no error.
  auto source = app->location_page_entries();
  ASSERT_TRUE(source);
  // Success with a null list means that no result has arrived yet. Callers must tell it apart from
  // an error and must check the pointer before using it.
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
  // The new file is already on disk, but the window still shows the four old entries until the
  // frame step takes the job's result; then there are five.
  EXPECT_EQ(displayed_names(*app).size(), 4u);
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_EQ(displayed_names(*app).size(), 5u);

  // Refresh leaves selected only what the page still shows: at once under
  // the content filter, and again when the new list arrives.
  app->file_view.content_filter = NativeContentFilter::Folders;
  // The focus is on report.txt, which the folders-only filter drops. Refresh therefore prunes it
  // from the selection at once and moves the focus to Documents, without waiting for the job.
  app->state.selected_paths = {home / "Documents", home / "report.txt"};
  app->state.focus_path = home / "report.txt";
  ASSERT_TRUE(app->perform_command(NativeCommandKind::Refresh));
  EXPECT_EQ(app->state.selected_paths, (std::vector<fs::path>{home / "Documents"}));
  EXPECT_EQ(app->state.focus_path, home / "Documents");
  // Takes this refresh's result before the next one is asked for, since wait_for_page ends at the
  // first result it meets.
  ASSERT_TRUE(wait_for_page(*app));
  app->file_view.content_filter = NativeContentFilter::All;
  app->state.selected_paths = {home / "later.txt"};
  fs::remove(home / "later.txt");
  ASSERT_TRUE(app->perform_command(NativeCommandKind::Refresh));
  // The file is gone from disk but still in the last list, so it stays selected for now. Only the
  // arrival of the new list removes it.
  EXPECT_EQ(app->state.selected_paths.size(), 1u);
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_TRUE(app->state.selected_paths.empty());

  // On Home the query narrows the list already held, so the names are right without another wait.
  ASSERT_TRUE(app->set_search_query("rep"));
  EXPECT_EQ(displayed_names(*app), (Names{"report.txt"}));
  ASSERT_TRUE(app->set_search_query(""));

  app->navigate_gallery();
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_EQ(displayed_names(*app), (Names{"sun.png"}));

  // A Gallery root that cannot be read shows its error until a walk succeeds.
  app->state.gallery_root = home / "missing";
  ASSERT_TRUE(app->perform_command(NativeCommandKind::Refresh));
  // A failed walk also counts as a result, so the wait succeeds here and the error shows up in the
  // entries.
  ASSERT_TRUE(wait_for_page(*app));
  // Asked twice because reading the error must not use it up: each frame that draws the page has
  // to get it again.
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
  // The tree root is listed next to the mounted volumes, which is why two names are expected below
  // although only one volume is set.
  app->state.tree_root = root;
  app->volumes.this_pc_volume_roots = {usb};
  // The second root is never created and stands for a share that has gone away.
  app->volumes.network_volume_roots = {share, temp.path() / "net/gone"};
  // With this option off, being empty is no reason to leave out a drive.
  app->folder_options.folder_options_view.hide_empty_drives = false;

  app->navigate_this_pc();
  // The first step can only start the scan, so it reports no result; a later step takes it.
  EXPECT_FALSE(app->keep_location_pages_current());  // the scan starts
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_EQ(displayed_names(*app), (Names{"root", "USB"}));
  EXPECT_EQ(app->this_pc_empty_selection_summary(),
            Result<std::string>(native_format_text("status.this_pc_count_many", {{"count", "2"}})));

  // A query searches the page's roots; the count follows when the job reports.
  ASSERT_TRUE(app->set_search_query("holi"));
  // Unlike on Home, the query needs a job of its own, because the match lies inside the USB folder
  // and not among the roots listed. Names and count are valid only after this wait.
  ASSERT_TRUE(wait_for_page(*app));
  EXPECT_EQ(displayed_names(*app), (Names{"holiday.png"}));
  EXPECT_EQ(app->status.status_message, format_search_result_count(1));
  ASSERT_TRUE(app->set_search_query(""));

  app->navigate_network();
  ASSERT_TRUE(wait_for_page(*app));
  // A root that is no longer mounted is left out without an error.
  EXPECT_EQ(displayed_names(*app), (Names{"share"}));
  // The summary counts the roots shown, so the missing one is not included and the singular text
  // applies.
  EXPECT_EQ(app->network_empty_selection_summary(),
            Result<std::string>(native_format_text("status.network_count_one", {{"count", "1"}})));
}

}  // namespace
}  // namespace quillmere::native
