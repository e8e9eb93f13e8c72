/*
 * Drives a NativeQuillmereApp without a window, on real folders in a temporary directory: moves
 * between locations, opening items, background listings, the folder watch and periodic rescans.
 * The tests call the app's methods directly and then read its public state, such as the current
 * path, the history stacks and the status texts. No frame loop runs here, so a test has to accept
 * listing results and take watch events itself, mostly by polling with run_frames_until. The
 * rescan tests instead pass in times ahead of the real clock, so an interval of seconds goes by
 * without waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Paths = std::vector<fs::path>;

// The tab is added by hand so that a move has a tab to update; the history test reads its path
// back. No watch is started here, so tests that begin with one call restart_current_folder_watcher
// themselves.
std::unique_ptr<NativeQuillmereApp> app_on(const fs::path& folder) {
  auto state = NativeQuillmereState::load(folder);
  EXPECT_TRUE(state.has_value());
  auto app = std::make_unique<NativeQuillmereApp>(std::move(*state), std::chrono::steady_clock::now());
  app->tab_bar.tabs.push_back(
      NativeQuillmereTab{.title = "", .path = folder, .id = 1, .location_kind = NativeLocationKind::Folder});
  return app;
}

// Compares whole paths as text, without touching the disk, so the path must be built from the same
// root the app was opened on. It tells what the app believes, which may lag behind the folder.
bool lists(const NativeQuillmereApp& app, const fs::path& path) {
  return std::ranges::any_of(app.state.entries, [&](const FileEntry& e) { return e.path() == path; });
}

// Runs the frame steps until `done` holds or 5 seconds passed.
template <class Done>
bool run_frames_until(NativeQuillmereApp& app, Done done) {
  // The steady clock keeps the limit at 5 seconds even if the system time is set meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    app.accept_directory_listing_results();
    app.take_folder_change_events(std::chrono::steady_clock::now());
    // Checked after both steps, so the condition sees what this very round brought in, and at
    // least one round runs before a success.
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// Three empty sibling folders. Members are initialised in the order declared, so temp has to stay
// first: the other three are made through it, and it is destroyed after them.
struct Folders {
  testing::TempFolder temp;
  fs::path a = temp.folder("a");
  fs::path b = temp.folder("b");
  fs::path c = temp.folder("c");
};

TEST(LocationNavigation, VirtualLocationsAreNeverRecordedInTheHistory) {
  Folders f;
  auto app = app_on(f.a);
  app->navigate_home();
  EXPECT_EQ(app->location_kind, NativeLocationKind::Home);
  EXPECT_EQ(app->state.current_path, f.a);  // the last folder stays current
  EXPECT_EQ(app->status.status_message, native_text("status.home_selected"));
  ASSERT_TRUE(app->navigate_to_with_history(f.b).has_value());
  EXPECT_EQ(app->location_kind, NativeLocationKind::Folder);
  // Home left no entry behind: the one step back is a, the folder that was current underneath it.
  EXPECT_EQ(app->history.back, Paths{f.a});

  ASSERT_TRUE(app->go_back().has_value());
  EXPECT_EQ(app->state.current_path, f.a);
  // Going back takes a off the back stack and puts the folder being left, b, on the forward stack.
  EXPECT_EQ(app->history.forward, Paths{f.b});
  EXPECT_EQ(app->status.status_message, native_text("status.back"));
  EXPECT_EQ(app->tab_bar.tabs.front().path, f.a);
}

TEST(LocationNavigation, BackTwiceAndForwardTwiceReturnWithTheStacksAsTheyWere) {
  Folders f;
  auto app = app_on(f.a);
  ASSERT_TRUE(app->navigate_to_with_history(f.b).has_value());
  ASSERT_TRUE(app->navigate_to_with_history(f.c).has_value());
  // Holds a and b, from the moves a to b and b to c. The copy is taken before going back, so the
  // comparison at the end covers the order of the entries as well as their number.
  const Paths back = app->history.back;
  ASSERT_TRUE(app->go_back().has_value());
  ASSERT_TRUE(app->go_back().has_value());
  EXPECT_EQ(app->state.current_path, f.a);
  // Two steps emptied the back stack, so a third is an error. It must leave the forward stack
  // alone, since the two forward moves below still need both entries.
  auto failed = app->go_back();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "no back navigation history");
  ASSERT_TRUE(app->go_forward().has_value());
  ASSERT_TRUE(app->go_forward().has_value());
  EXPECT_EQ(app->state.current_path, f.c);
  EXPECT_EQ(app->history.back, back);
  EXPECT_TRUE(app->history.forward.empty());
  EXPECT_EQ(app->go_forward().error().message(), "no forward navigation history");
}

TEST(LocationNavigation, BackAndForwardShowEachFolderInTheViewStoredForIt) {
  Folders f;
  auto app = app_on(f.a);
  app->set_file_view_mode(NativeFileViewMode::LargeIcons);  // stored for a
  ASSERT_TRUE(app->navigate_to_with_history(f.b).has_value());
  // The move starts a listing in the background, so the view of b is checked once that has been
  // accepted. The later moves are checked without waiting: the view has to switch together with
  // the location.
  ASSERT_TRUE(run_frames_until(*app, [&] { return !app->listing.awaited_listing_path; }));
  EXPECT_EQ(app->file_view.view_mode, NativeFileViewMode::Details);
  ASSERT_TRUE(app->go_back().has_value());
  EXPECT_EQ(app->file_view.view_mode, NativeFileViewMode::LargeIcons);
  ASSERT_TRUE(app->go_forward().has_value());
  EXPECT_EQ(app->file_view.view_mode, NativeFileViewMode::Details);
}

TEST(LocationNavigation, BackToADeletedFolderFailsButTheHistoryHasMoved) {
  Folders f;
  auto app = app_on(f.a);
  ASSERT_TRUE(app->navigate_to_with_history(f.b).has_value());
  // Plain remove is enough because a is empty; it would fail on a folder with contents.
  fs::remove(f.a);
  ASSERT_FALSE(app->go_back().has_value());
  // The location and the stacks part ways here: back goes from a to empty and forward gains b,
  // while the window stays on b. So b is both the current folder and the next one forward.
  EXPECT_EQ(app->state.current_path, f.b);
  EXPECT_TRUE(app->history.back.empty());
  EXPECT_EQ(app->history.forward, Paths{f.b});
}

TEST(LocationNavigation, MovingToTheCurrentFolderListsNothingAndKeepsTheErrorText) {
  Folders f;
  auto app = app_on(f.a);
  // This PC is shown but a stays the current folder, so the move below changes what is shown
  // without changing the folder.
  app->navigate_this_pc();
  app->status.error_message = "earlier";
  // As fs::path values, "a/" and "a" are unequal, since the trailing slash adds an empty last
  // element. The app must still see them as the same folder, or it would record a step back and
  // start a listing.
  ASSERT_TRUE(app->navigate_to_with_history(fs::path(f.a.string() + "/")).has_value());
  EXPECT_EQ(app->location_kind, NativeLocationKind::Folder);
  EXPECT_TRUE(app->history.back.empty());
  EXPECT_EQ(app->status.error_message, "earlier");
  EXPECT_FALSE(app->listing.awaited_listing_path.has_value());
  // Because the two spellings compare unequal, this shows that the recent list keeps the path as
  // it was asked for.
  EXPECT_EQ(app->folder_lists.recent_folders.front(), fs::path(f.a.string() + "/"));
  EXPECT_TRUE(app->folder_watch.watched_folder.has_value());
}

TEST(LocationNavigation, AMoveThatFailsChangesNothing) {
  Folders f;
  const fs::path file = f.temp.file("plain.txt");
  auto app = app_on(f.a);
  struct Case {
    fs::path target;
    ErrorKind kind;
  };
  // The first target exists but is a file, the second does not exist, and each has its own error
  // kind. Both run on the same app, so the second also starts from a state the first must have
  // left intact.
  const Case cases[] = {{file, ErrorKind::InvalidInput}, {f.temp / "missing", ErrorKind::NotFound}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto moved = app->navigate_to_with_history(c.target);
    ASSERT_FALSE(moved.has_value());
    EXPECT_EQ(moved.error().kind(), c.kind);
    EXPECT_EQ(app->state.current_path, f.a);
    EXPECT_TRUE(app->history.back.empty());
  }
  EXPECT_EQ(app->navigate_to_with_history(file).error().message(), "navigation target is not a folder");
}

TEST(LocationNavigation, UpGoesToTheParentOfTheLastFolderWhateverIsShown) {
  Folders f;
  auto app = app_on(f.a);
  app->navigate_network();
  // Up starts from the current folder, a, and not from the Network location on screen, so it lands
  // in the temporary folder that holds a, b and c.
  ASSERT_TRUE(app->go_up().has_value());
  EXPECT_EQ(app->state.current_path, f.temp.path());
  EXPECT_EQ(app->location_kind, NativeLocationKind::Folder);
  EXPECT_EQ(app->status.status_message, native_text("status.up"));

  auto root = app_on("/");
  auto failed = root->go_up();
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "no parent folder");
}

// Enter on an item removed outside names it, before the listing followed
// and after it let go of the selection (the keyboard is still on it).
TEST(LocationNavigation, OpeningAnItemRemovedOutsideNamesIt) {
  testing::TempFolder temp;
  const fs::path gone = temp.file("zz_gone.txt");
  auto app = app_on(temp.path());
  app->state.select_path_with_mode(gone, NativeSelectionMode::Replace);
  // The keyboard item is kept apart from the selection. After the refresh has cleared the
  // selection's focus, it is what still tells the second attempt which name to report.
  app->items_view.file_list_keyboard_focus = gone;
  // Removed after the app has read the folder, so the first attempt works from a listing that
  // still contains the file.
  fs::remove(gone);
  const std::string named = "\u201Czz_gone.txt\u201D can't be found. It may have been moved or deleted.";
  auto still_listed = app->open_selected_path_with_browse_folders_policy_and_default_opener();
  ASSERT_FALSE(still_listed);
  EXPECT_EQ(still_listed.error().message(), named);
  ASSERT_TRUE(app->refresh_current_folder());
  EXPECT_FALSE(app->state.focus_path);
  auto followed = app->open_selected_path_with_browse_folders_policy_and_default_opener();
  ASSERT_FALSE(followed);
  EXPECT_EQ(followed.error().message(), named);
}

TEST(LocationNavigation, OpenFollowsTheBrowseFoldersOption) {
  Folders f;
  auto app = app_on(f.temp.path());
  EXPECT_EQ(app->open_selected_path_with_browse_folders_policy_and_default_opener().error().message(),
            "no selected file for open command");

  app->state.select_path_with_mode(f.b, NativeSelectionMode::Replace);
  // With OwnWindow the folder is handed back to the caller in new_window_folder, and this window
  // stays where it is.
  app->folder_options.folder_options_browse_folders = NativeFolderOptionsBrowseFoldersMode::OwnWindow;
  auto elsewhere = app->open_selected_path_with_browse_folders_policy_and_default_opener();
  ASSERT_TRUE(elsewhere.has_value());
  EXPECT_EQ(elsewhere->new_window_folder, f.b);
  EXPECT_EQ(app->state.current_path, f.temp.path());

  // The selection still holds b from above, so the same call now moves this window there and hands
  // back no folder.
  app->folder_options.folder_options_browse_folders = NativeFolderOptionsBrowseFoldersMode::SameWindow;
  auto in_place = app->open_selected_path_with_browse_folders_policy_and_default_opener();
  ASSERT_TRUE(in_place.has_value());
  EXPECT_FALSE(in_place->new_window_folder.has_value());
  EXPECT_EQ(app->state.current_path, f.b);
}

TEST(LocationNavigation, OpeningAFileMovesTheKeyboardItemToIt) {
  testing::TempFolder temp;
  const fs::path first = temp.file("a.txt");
  const fs::path second = temp.file("b.txt");
  auto app = app_on(temp.path());
  app->items_view.file_list_keyboard_focus = first;
  app->state.select_paths({first, second});
  // Two files are selected and the keyboard is on a.txt, but the focus is on b.txt. The opener
  // gets b.txt alone, and the selection and keyboard item then shrink or move to it.
  app->state.focus_path = second;
  std::vector<fs::path> opened;
  auto result = app->open_selected_path_with_browse_folders_policy([&](const fs::path& path) -> Status {
    opened.push_back(path);
    return {};
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(opened, Paths{second});
  EXPECT_EQ(app->items_view.file_list_keyboard_focus, second);
  EXPECT_EQ(app->state.selected_paths, Paths{second});

  // An opener that fails changes nothing.
  app->items_view.file_list_keyboard_focus = first;
  auto failed = app->open_selected_path_with_browse_folders_policy(
      [](const fs::path&) -> Status { return fail(ErrorKind::Other, "failed to open b.txt"); });
  // The opener's own text is not passed on: the message is built anew around the file's name.
  EXPECT_EQ(failed.error().message(), "No app could open “b.txt”.");
  EXPECT_EQ(app->items_view.file_list_keyboard_focus, first);
}

TEST(BackgroundListing, ASecondRequestWhileListingRunsOnceMoreAndShowsTheSecond) {
  testing::TempFolder temp;
  auto app = app_on(temp.path());
  app->start_background_directory_entries_load(temp.path());
  temp.file("late.txt");
  app->start_background_directory_entries_load(temp.path());
  // No frame step has run since the first request, so its result is not accepted yet, however fast
  // the job was. The second request is therefore noted for later instead of starting a second job.
  EXPECT_EQ(app->listing.reload_requested_path, temp.path());
  EXPECT_EQ(app->status.status_message, native_text("status.folder_entries_loading"));
  // late.txt was made after the first job started, so that job may or may not have seen it.
  // Waiting for both conditions lets the repeated listing finish too.
  ASSERT_TRUE(
      run_frames_until(*app, [&] { return !app->listing.awaited_listing_path && lists(*app, temp / "late.txt"); }));
  EXPECT_FALSE(app->listing.reload_requested_path.has_value());
  EXPECT_EQ(app->status.status_message, native_text("status.folder_details_loaded"));
}

TEST(BackgroundListing, AResultForAFolderLeftBehindIsDropped) {
  Folders f;
  // A file found in a alone, so that a late result for a would be recognisable among the entries
  // of b.
  f.temp.file("a/only-in-a.txt");
  auto app = app_on(f.a);
  app->start_background_directory_entries_load(f.a);
  ASSERT_TRUE(app->navigate_to_with_history(f.b).has_value());
  ASSERT_TRUE(run_frames_until(*app, [&] { return !app->listing.awaited_listing_path; }));
  EXPECT_EQ(app->state.current_path, f.b);
  EXPECT_FALSE(lists(*app, f.a / "only-in-a.txt"));
}

TEST(FolderWatchInTheWindow, CreateRenameAndDeleteAppearWithoutARefresh) {
  testing::TempFolder temp;
  temp.file("keep.txt");
  auto app = app_on(temp.path());
  app->restart_current_folder_watcher();
  ASSERT_TRUE(app->folder_watch.folder_watcher);

  temp.file("new.txt", "x");
  ASSERT_TRUE(run_frames_until(*app, [&] { return lists(*app, temp / "new.txt"); }));
  EXPECT_EQ(app->status.status_message, native_text("status.folder_updated"));

  fs::rename(temp / "new.txt", temp / "renamed.txt");
  // Both names are checked because the two halves of a rename may show up in different rounds.
  ASSERT_TRUE(run_frames_until(*app, [&] { return lists(*app, temp / "renamed.txt") && !lists(*app, temp / "new.txt"); }));

  fs::remove(temp / "renamed.txt");
  ASSERT_TRUE(run_frames_until(*app, [&] { return !lists(*app, temp / "renamed.txt"); }));
  // What remains is keep.txt.
  EXPECT_EQ(app->state.entries.size(), 1u);

  // A change two levels down is not the folder's.
  temp.folder("sub");
  ASSERT_TRUE(run_frames_until(*app, [&] { return lists(*app, temp / "sub"); }));
  // Cleared so that a message set from here on can be noticed.
  app->status.status_message.reset();
  temp.file("sub/deep.txt");
  // That nothing happens cannot be polled for, so the watcher gets a fixed time in which to report
  // a change wrongly.
  std::this_thread::sleep_for(100ms);
  app->take_folder_change_events(std::chrono::steady_clock::now());
  EXPECT_FALSE(app->status.status_message.has_value());
}

TEST(FolderWatchInTheWindow, TheWatchFollowsTheLocation) {
  Folders f;
  auto app = app_on(f.a);
  app->restart_current_folder_watcher();
  EXPECT_EQ(app->folder_watch.watched_folder, f.a);
  ASSERT_TRUE(app->navigate_to_with_history(f.b).has_value());
  EXPECT_EQ(app->folder_watch.watched_folder, f.b);
  app->navigate_gallery();
  EXPECT_FALSE(app->folder_watch.watched_folder.has_value());
  EXPECT_FALSE(app->folder_watch.folder_watcher);
  // Gallery was not recorded, so the step back goes from b's place in the history to a, and the
  // watch starts again there.
  ASSERT_TRUE(app->go_back().has_value());
  EXPECT_EQ(app->folder_watch.watched_folder, f.a);
}

TEST(FolderWatchInTheWindow, AWatchedFolderThatIsDeletedLeavesTheWindowWorking) {
  Folders f;
  f.temp.file("a/x.txt");
  auto app = app_on(f.a);
  app->restart_current_folder_watcher();
  fs::remove_all(f.a);
  // The watch sees it go: the window moves to the folder above, and watches that.
  ASSERT_TRUE(run_frames_until(*app, [&] { return app->state.current_path == f.temp.path(); }));
  EXPECT_EQ(app->folder_watch.watched_folder, f.temp.path());
  EXPECT_EQ(app->status.error_message, std::nullopt);
  ASSERT_TRUE(app->navigate_to_with_history(f.b).has_value());
  EXPECT_EQ(app->folder_watch.watched_folder, f.b);
}

TEST(FolderWatchInTheWindow, LostEventsMakeTheWholeFolderReadAgain) {
  struct Case {
    int files;  // below 64 the folder is listed in full, from 64 quick first
  };
  for (const Case c : {Case{3}, Case{80}}) {
    SCOPED_TRACE(c.files);
    testing::TempFolder temp;
    auto app = app_on(temp.path());
    // The test holds the sending end and puts the receiving end in the app, so it alone decides
    // which events arrive. No watcher was started that could report the new files.
    auto [sender, receiver] = platform::make_channel<NativeFolderChangeEvent>();
    app->folder_watch.folder_change_receiver.emplace(std::move(receiver));
    // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    for (int i = 0; i < c.files; ++i) temp.file(std::string("f").append(std::to_string(i)));
    // Only the overflow's rescan arrives; the changes themselves were lost.
    sender.send(NativeFolderChangeEvent{temp.path(), true});
    app->take_folder_change_events(std::chrono::steady_clock::now());
    // The app was opened on an empty folder, so the full count, 3 or 80, must come from this one
    // call, without polling.
    EXPECT_EQ(app->state.entries.size(), static_cast<std::size_t>(c.files));
    EXPECT_EQ(app->status.status_message, native_text("status.folder_updated"));
  }
}

TEST(PeriodicRescan, FindsChangesWithoutAWatchOnABackgroundJobAndReportsOnlyRealOnes) {
  testing::TempFolder temp;
  auto app = app_on(temp.path());
  // The time passed in decides whether a rescan is due, while the wait for its job runs on the
  // real clock. When none is due, no job is running and the loop ends at once.
  auto rescan_until_done = [&](NativeInstant at) {
    app->run_periodic_rescans(at);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (app->folder_rescan.running() && std::chrono::steady_clock::now() < deadline) {
      app->accept_folder_rescan_result();
      std::this_thread::sleep_for(2ms);
    }
  };
  const auto later = std::chrono::steady_clock::now() + 6s;
  rescan_until_done(later);
  EXPECT_FALSE(app->status.status_message.has_value());

  temp.file("appeared.txt");
  rescan_until_done(later);  // within 5 s of the last rescan: nothing
  EXPECT_FALSE(lists(*app, temp / "appeared.txt"));
  // Counted from the start this is 12 s, 6 s after the last rescan, so the 5 s interval has passed
  // and the file is found.
  rescan_until_done(later + 6s);
  EXPECT_TRUE(lists(*app, temp / "appeared.txt"));
  EXPECT_EQ(app->status.status_message, native_text("status.folder_updated"));
}

TEST(PeriodicRescan, VolumeRootsReportOnlyWhenTheListChanges) {
  testing::TempFolder temp;
  const fs::path usb = temp.folder("usb");
  auto app = app_on(temp.path());
  Paths mounted = {usb};
  // Replaces the machine's real volumes. The list is captured by reference, so roots added to it
  // later appear at the next rescan.
  app->volumes.this_pc_root_provider = [&] { return mounted; };
  // Sets the list the first rescan is compared with; that rescan sees usb again and must stay
  // silent.
  app->volumes.refresh_this_pc_volume_roots();
  app->navigate_this_pc();
  app->status.status_message.reset();
  auto now = std::chrono::steady_clock::now();
  app->run_periodic_rescans(now + 6s);
  EXPECT_FALSE(app->status.status_message.has_value());
  mounted.push_back(temp.folder("Backup"));
  mounted.push_back(temp / "gone");
  app->run_periodic_rescans(now + 12s);
  // The provider gives usb, Backup, gone. The last was not created and is dropped, and the others
  // come out in name order, not in the order they were added.
  EXPECT_EQ(app->volumes.this_pc_volume_roots, (Paths{temp / "Backup", usb}));
  EXPECT_EQ(app->status.status_message, native_text("status.this_pc_updated"));
}

}  // namespace
}  // namespace quillmere::native
