// The tabs of a window over a real application object and real folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"
#include "native/app/startup.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;

// Drives the tabs of one window through the application object, without drawing, on three sibling
// temporary folders. Most tests build a Window, open tabs by navigating, then compare the tab list
// with what the window shows: folder, location kind, address, search and status message. The
// active tab and the shown folder are separate state that activating, closing and reopening must
// keep in step, so many checks read both. Listing results are taken in when settle() polls for
// them, so a test that needs a folder's entries calls it first. The cache, title and tab bar item
// functions are also tested directly, without a window.
struct Window {
  // Declared first because members are built in this order and destroyed in reverse: the folders
  // need temp, and app is gone before temp is.
  testing::TempFolder temp;
  fs::path a = temp.folder("a");
  fs::path b = temp.folder("b");
  fs::path c = temp.folder("c");
  std::unique_ptr<NativeQuillmereApp> app;

  Window() {
    NativeRunOptions options;
    options.initial_path = a;
    options.initial_path_is_default = false;
    app = native_build_app(options);
  }

  // A new tab on the current folder (the start-location option is Last
  // folder), then moved to `folder`.
  std::uint64_t open_tab_on(const fs::path& folder) {
    // The new tab becomes the active one, so the navigation below moves it and not the tab that
    // was shown before. The id read at the end is therefore the new tab's: 2 for the first call on
    // a fresh Window, 3 for the next.
    app->open_new_tab();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result can't do.
    EXPECT_TRUE(app->navigate_to_with_history(folder).has_value());
    return app->tab_bar.active_tab_id;
  }

  // Takes listing results until none is awaited (at most 5 seconds).
  bool settle() {
    // The steady clock keeps the limit at five seconds even if the system time is changed
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Returns true at once when nothing is awaited. On a timeout the result is false and the
    // listing is still awaited, so callers wrap the call in ASSERT_TRUE before they read entries.
    while (app->listing.awaited_listing_path) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      app->accept_directory_listing_results();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // In tab bar order, so comparing with a literal list checks the order as well as which tabs are
  // there.
  std::vector<std::uint64_t> ids() const {
    std::vector<std::uint64_t> ids;
    for (const auto& tab : app->tab_bar.tabs) ids.push_back(tab.id);
    return ids;
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> titles;
    for (const auto& tab : app->tab_bar.tabs) titles.push_back(tab.title);
    return titles;
  }
};

// Builds the expected status text from its localization key and one named placeholder, so these
// checks hold no wording of their own.
std::string text_with(const char* key, const char* name, const std::string& value) {
  return native_format_text(key, {{name, value}});
}

TEST(Tabs, TheWindowStartsWithOneTabOnItsFolder) {
  Window w;
  ASSERT_EQ(w.app->tab_bar.tabs.size(), 1u);
  // The fields are title, path, id and location kind. Ids count from 1, so the next one to give
  // out is 2.
  EXPECT_EQ(w.app->tab_bar.tabs.front(), (NativeQuillmereTab{"a", w.a, 1, NativeLocationKind::Folder}));
  EXPECT_EQ(w.app->tab_bar.active_tab_id, 1u);
  EXPECT_EQ(w.app->tab_bar.next_tab_id, 2u);
  EXPECT_FALSE(w.app->tab_bar.dragged_tab_id.has_value());
}

TEST(Tabs, SwitchingShowsEachTabsFolderAndLeavesTheHistoryAlone) {
  Window w;
  const std::uint64_t second = w.open_tab_on(w.b);
  // Taken after the second tab's own navigation, so any difference later could only come from the
  // switch.
  const auto history = w.app->history.back;

  // The first tab kept its folder while the second moved on.
  w.app->search_box.search_query = "report";
  // The typed text and the applied query are separate fields. A switch must clear both, along with
  // the address editing and the selection set below.
  w.app->search_box.search_text = "report";
  w.app->address_bar.address_editing = true;
  // Which path is selected doesn't matter; the check below needs a selection that wasn't empty
  // before the switch.
  w.app->state.select_path_with_mode(w.b, NativeSelectionMode::Replace);
  ASSERT_TRUE(w.app->activate_tab(1).has_value());
  EXPECT_EQ(w.app->state.current_path, w.a);
  EXPECT_EQ(w.app->location_kind, NativeLocationKind::Folder);
  EXPECT_EQ(w.app->history.back, history);
  EXPECT_TRUE(w.app->search_box.search_query.empty());
  EXPECT_TRUE(w.app->search_box.search_text.empty());
  EXPECT_TRUE(w.app->state.selected_paths.empty());
  EXPECT_FALSE(w.app->address_bar.address_editing);
  EXPECT_EQ(w.app->address_bar.address_text, w.a.string());
  EXPECT_EQ(w.app->status.status_message, text_with("status.tab_selected", "title", "a"));
  EXPECT_EQ(w.app->listing.awaited_listing_path, w.a);  // the details follow
  EXPECT_TRUE(w.app->folder_watch.watched_folder.has_value());

  // The tab left behind remembers where it was.
  EXPECT_EQ(w.app->tab_bar.find(second)->path, w.b);
  ASSERT_TRUE(w.app->activate_tab(second).has_value());
  EXPECT_EQ(w.app->state.current_path, w.b);

  // A tab on the folder already shown lists nothing again.
  w.app->listing.awaited_listing_path.reset();
  // With the awaited path cleared, a value there after the switch would have to come from a new
  // request. Writing the tab's path directly puts both tabs on b without a navigation.
  w.app->tab_bar.tabs.front().path = w.b;
  ASSERT_TRUE(w.app->activate_tab(1).has_value());
  EXPECT_FALSE(w.app->listing.awaited_listing_path.has_value());

  // An id that was never given out is reported as an error value, and the caller can tell it by
  // its kind.
  const auto missing = w.app->activate_tab(99);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind(), ErrorKind::NotFound);
  EXPECT_EQ(missing.error().message(), "tab not found");
}

TEST(Tabs, SwitchingBackShowsAtOnceWhatTheTabShowedAndListsItAgain) {
  Window w;
  w.temp.file("b/first.txt");
  const std::uint64_t second = w.open_tab_on(w.b);
  ASSERT_TRUE(w.settle());  // b's details are in
  // Finding the same generation after switching away and back shows that the kept entries were put
  // back, not built anew.
  const std::uint64_t generation = w.app->state.entries.generation();
  ASSERT_TRUE(w.app->displayed_entries_view().has_value());
  ASSERT_TRUE(w.app->activate_tab(1).has_value());

  // Written while b is not shown, so the kept contents are one file behind: switching back shows 1
  // entry at once, and the listing that follows brings it to 2.
  w.temp.file("b/later.txt");
  ASSERT_TRUE(w.app->activate_tab(second).has_value());
  EXPECT_EQ(w.app->state.current_path, w.b);
  EXPECT_EQ(w.app->state.entries.generation(), generation);  // nothing to sort again
  EXPECT_EQ(w.app->state.entries.size(), 1u);
  EXPECT_EQ(w.app->listing.awaited_listing_path, w.b);
  ASSERT_TRUE(w.settle());
  EXPECT_EQ(w.app->state.entries.size(), 2u);

  // Closed tabs keep nothing.
  ASSERT_TRUE(w.app->close_tab(1).has_value());
  EXPECT_EQ(w.app->tab_bar.left_tab_contents.entry_count(), 0u);
}

TEST(TabContentsCache, KeepsTheTabsLeftLatestWithinItsBudget) {
  // The entries are default-made, since the budget looks at how many there are and not at what
  // they hold.
  auto contents = [](std::uint64_t id, const char* folder, std::size_t count) {
    std::vector<FileEntry> entries(count);
    return NativeTabContents{id, folder, NativeFolderEntries(std::move(entries)), {}};
  };
  // The budget counts entries over all kept tabs, not tabs: 10 entries here.
  NativeTabContentsCache cache(10);
  cache.keep(contents(1, "/a", 4));
  cache.keep(contents(2, "/b", 4));
  // Without the replacement the count would be 4 + 4 + 3 = 11; with it, 4 + 3 = 7. Keeping tab 1
  // again also makes it newer than tab 2, which decides who goes next.
  cache.keep(contents(1, "/a2", 3));  // the tab's newer contents replace its older
  EXPECT_EQ(cache.entry_count(), 7u);
  // 7 + 5 = 12 is over 10. Dropping tab 2's 4 entries leaves 3 + 5 = 8, so tab 1 may stay.
  cache.keep(contents(3, "/c", 5));  // over budget: the oldest (tab 2) goes
  EXPECT_EQ(cache.entry_count(), 8u);
  EXPECT_FALSE(cache.take(2, "/b").has_value());
  // Contents that can never fit are not kept at all; evicting for them would lose tabs 1 and 3 and
  // gain nothing.
  cache.keep(contents(4, "/huge", 11));  // larger than the whole budget
  EXPECT_EQ(cache.entry_count(), 8u);
  // A take uses up the tab's contents even when they don't match: tab 1 holds /a2, so asking for
  // /a returns nothing and removes its 3 entries, 8 - 3 = 5.
  EXPECT_FALSE(cache.take(1, "/a").has_value());  // another folder: dropped
  EXPECT_EQ(cache.entry_count(), 5u);
  // A trailing slash doesn't make it another folder. A match is handed over and leaves the cache,
  // so the count falls from 5 to 0.
  const auto taken = cache.take(3, "/c/");
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(taken->entries.size(), 5u);
  EXPECT_EQ(cache.entry_count(), 0u);
}

TEST(Tabs, AVirtualLocationTabStopsTheWatchAndShowsThePageName) {
  Window w;
  w.app->navigate_this_pc();
  const std::uint64_t second = w.open_tab_on(w.b);
  ASSERT_TRUE(w.app->activate_tab(1).has_value());
  EXPECT_EQ(w.app->location_kind, NativeLocationKind::ThisPc);
  // The path is b and not a because showing the page sets no folder: what the second tab left
  // stays. Code that needs to know what is shown must therefore look at location_kind too.
  EXPECT_EQ(w.app->state.current_path, w.b);  // a page keeps the last folder
  EXPECT_FALSE(w.app->folder_watch.watched_folder.has_value());
  EXPECT_EQ(w.app->address_bar.address_text, native_text("location.this_pc"));
  EXPECT_EQ(w.app->tab_bar.tabs.front().title, native_text("location.this_pc"));
  ASSERT_TRUE(w.app->activate_tab(second).has_value());
  EXPECT_EQ(w.app->location_kind, NativeLocationKind::Folder);
}

TEST(Tabs, IdsAreNeverReusedAndClosedTabsReopenNewestFirstAtTheEnd) {
  Window w;
  // Ids 2 and 3, as tab 1 came with the window.
  const std::uint64_t b = w.open_tab_on(w.b);
  const std::uint64_t c = w.open_tab_on(w.c);
  EXPECT_EQ(w.ids(), (std::vector<std::uint64_t>{1, 2, 3}));

  ASSERT_TRUE(w.app->close_tab(b).has_value());  // inactive: the active tab stays
  EXPECT_EQ(w.app->tab_bar.active_tab_id, c);
  EXPECT_EQ(w.app->status.status_message, text_with("status.tab_closed", "title", "b"));
  ASSERT_TRUE(w.app->close_tab(1).has_value());
  EXPECT_EQ(w.titles(), (std::vector<std::string>{"c"}));

  // The tabs were closed in the order b, a, so a comes back first. It goes to the end of the bar,
  // not to its old place, and becomes active.
  ASSERT_TRUE(w.app->restore_closed_tab().has_value());
  EXPECT_EQ(w.titles(), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(w.app->state.current_path, w.a);
  EXPECT_EQ(w.app->status.status_message, text_with("status.tab_restored", "title", "a"));
  ASSERT_TRUE(w.app->restore_closed_tab().has_value());
  EXPECT_EQ(w.titles(), (std::vector<std::string>{"c", "a", "b"}));
  // Reopened tabs get fresh ids, 4 and 5, after c's 3. Ids 1 and 2 stay retired, so an id held
  // from before a close can't come to name a different tab.
  EXPECT_EQ(w.ids(), (std::vector<std::uint64_t>{3, 4, 5}));
  EXPECT_EQ(w.app->tab_bar.active_tab_id, 5u);

  // Both closed tabs are back, so there is nothing left to reopen. That counts as success with a
  // message, not as an error.
  ASSERT_TRUE(w.app->restore_closed_tab().has_value());
  EXPECT_EQ(w.app->status.status_message, native_text("status.no_closed_tabs"));
  EXPECT_EQ(w.ids().size(), 3u);

  // The last tab asks for the window to close and changes nothing.
  Window single;
  auto closed = single.app->close_tab(1);
  ASSERT_TRUE(closed.has_value());
  // A success whose outcome tells the caller to close the window. The tab stays open and isn't put
  // among the closed ones, so the window still has a tab to show.
  EXPECT_EQ(*closed, NativeTabCloseOutcome::WindowMustClose);
  EXPECT_EQ(single.app->tab_bar.tabs.size(), 1u);
  EXPECT_TRUE(single.app->tab_bar.closed_tabs.empty());
  EXPECT_EQ(single.app->status.status_message, native_text("status.close_window_requested"));
  EXPECT_EQ(w.app->close_tab(42).error().message(), "tab not found");
}

TEST(Tabs, ClosingTheActiveTabActivatesItsRightNeighbourOrTheNewLast) {
  struct Case {
    std::size_t close_index;
    std::string expected_active;
  };
  // With a, b, c open: closing b (1) activates c, which moves into its place; closing c (2) leaves
  // nothing to the right, so the new last tab b is taken; closing a (0) activates b.
  for (const Case& c : {Case{1, "c"}, Case{2, "b"}, Case{0, "b"}}) {
    SCOPED_TRACE(c.close_index);
    Window w;
    w.open_tab_on(w.b);
    w.open_tab_on(w.c);
    // The tab is made active first, because closing an inactive one leaves the activation alone.
    ASSERT_TRUE(w.app->activate_tab(w.app->tab_bar.tabs[c.close_index].id).has_value());
    ASSERT_TRUE(w.app->close_tab(w.app->tab_bar.active_tab_id).has_value());
    EXPECT_EQ(w.app->tab_bar.find(w.app->tab_bar.active_tab_id)->title, c.expected_active);
    EXPECT_EQ(native_path_title(w.app->state.current_path), c.expected_active);
  }
}

TEST(Tabs, NextPreviousAndNumbersWrapOrReport) {
  Window w;
  // With one tab there is nowhere to go; the call still succeeds and explains itself in the status
  // message.
  EXPECT_TRUE(w.app->activate_next_tab().has_value());
  EXPECT_EQ(w.app->status.status_message, native_text("status.only_one_tab"));
  EXPECT_TRUE(w.app->activate_previous_tab().has_value());
  EXPECT_EQ(w.app->status.status_message, native_text("status.only_one_tab"));

  w.open_tab_on(w.b);
  w.open_tab_on(w.c);
  // Opening c left tab 3 active, the last of three, so next has to wrap.
  ASSERT_TRUE(w.app->activate_next_tab().has_value());  // from the last to the first
  EXPECT_EQ(w.app->tab_bar.active_tab_id, 1u);
  ASSERT_TRUE(w.app->activate_previous_tab().has_value());  // from the first to the last
  EXPECT_EQ(w.app->tab_bar.active_tab_id, 3u);
  // Numbers are positions counted from 1, not ids; here the second tab also happens to have id 2.
  ASSERT_TRUE(w.app->activate_tab_number(2).has_value());
  EXPECT_EQ(w.app->state.current_path, w.b);
  // One number on each side of the valid 1 to 3. Zero matters by itself: turned into an index as 0
  // - 1, an unsigned value would wrap to a huge one.
  for (const std::size_t number : {std::size_t{0}, std::size_t{5}}) {
    ASSERT_TRUE(w.app->activate_tab_number(number).has_value());
    EXPECT_EQ(w.app->status.status_message, text_with("status.tab_not_open", "number", std::to_string(number)));
    EXPECT_EQ(w.app->tab_bar.active_tab_id, 2u);
  }
}

TEST(Tabs, ADraggedTabLandsJustBeforeTheTarget) {
  struct Case {
    std::size_t source;
    std::size_t target;
    // What the drop returns. It is true for a drop on another open tab even if the order stays,
    // and false for a drop onto itself, onto an unknown tab or without a drag.
    bool moved;
    std::vector<std::string> order;
  };
  // The result is as if the source were taken out before the target's place is looked up. Dragging
  // a (0) onto c (2) leaves b, c with c now at 1, so a goes in at 1: b, a, c. Dragging c (2) onto
  // a (0) shifts nothing before the target: c, a, b.
  const Case cases[] = {
      {0, 2, true, {"b", "a", "c"}},   // s < t
      {2, 0, true, {"c", "a", "b"}},   // s > t
      {1, 1, false, {"a", "b", "c"}},  // onto itself
      {0, 1, true, {"a", "b", "c"}},   // already just before: the order stays
  };
  for (const Case& c : cases) {
    // Names the row by its two indexes: 2 is 0 onto 2, 20 is 2 onto 0.
    SCOPED_TRACE(c.source * 10 + c.target);
    Window w;
    w.open_tab_on(w.b);
    w.open_tab_on(w.c);
    // The active tab is tracked by id, so moving tabs around must not change which one it is.
    const std::uint64_t active = w.app->tab_bar.active_tab_id;
    w.app->start_tab_drag(w.app->tab_bar.tabs[c.source].id);
    EXPECT_EQ(w.app->status.status_message, text_with("status.tab_ready", "title", w.titles()[c.source]));
    EXPECT_EQ(w.app->drop_tab_drag_on(w.app->tab_bar.tabs[c.target].id), c.moved);
    EXPECT_EQ(w.titles(), c.order);
    EXPECT_EQ(w.app->tab_bar.active_tab_id, active);
    // A drop ends the drag whether or not anything moved; otherwise a later drop would move a tab
    // nobody is dragging.
    EXPECT_FALSE(w.app->tab_bar.dragged_tab_id.has_value());
  }
  Window w;
  w.open_tab_on(w.b);
  EXPECT_FALSE(w.app->drop_tab_drag_on(1));  // nothing dragged
  w.app->start_tab_drag(77);                 // no such tab: nothing is dragged
  EXPECT_FALSE(w.app->tab_bar.dragged_tab_id.has_value());
  w.app->start_tab_drag(1);
  EXPECT_FALSE(w.app->drop_tab_drag_on(77));
  EXPECT_FALSE(w.app->tab_bar.dragged_tab_id.has_value());
  w.app->start_tab_drag(1);
  EXPECT_TRUE(w.app->drop_tab_drag_on(2));  // already just before the target
  EXPECT_EQ(w.app->status.status_message, native_format_text("status.tab_moved", {{"source", "a"}, {"target", "b"}}));
}

TEST(Tabs, AnActivationThatFailsChangesNothing) {
  Window w;
  const std::uint64_t second = w.open_tab_on(w.b);
  ASSERT_TRUE(w.app->activate_tab(1).has_value());
  // fs::remove takes a folder only when it is empty, as b is here. Tab 2 goes on naming the path.
  fs::remove(w.b);
  // A switch that succeeds clears the query, so finding it afterwards shows that the failure came
  // before the window's state was touched.
  w.app->search_box.search_query = "kept";

  const auto failed = w.app->activate_tab(second);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(w.app->tab_bar.active_tab_id, 1u);
  EXPECT_EQ(w.app->state.current_path, w.a);
  EXPECT_EQ(w.app->location_kind, NativeLocationKind::Folder);
  EXPECT_EQ(w.app->search_box.search_query, "kept");

  // Closing the active tab beside it: the error is shown, the closed tab can
  // still be reopened, and the neighbour takes what the window shows.
  const auto closing = w.app->close_tab(1);
  // The error is about showing the neighbour, not about the close: tab 1 is gone from the bar all
  // the same, and callers must not take it for still open.
  ASSERT_FALSE(closing.has_value());
  ASSERT_EQ(w.app->tab_bar.closed_tabs.size(), 1u);
  EXPECT_EQ(w.app->tab_bar.closed_tabs.back().title, "a");
  ASSERT_EQ(w.app->tab_bar.tabs.size(), 1u);
  EXPECT_EQ(w.app->tab_bar.active_tab_id, second);
  EXPECT_EQ(w.app->tab_bar.tabs.front().path, w.a);  // the window still shows a
  EXPECT_EQ(w.app->state.current_path, w.a);

  // A reopened tab whose folder is gone stays in the list, inactive.
  const std::uint64_t third = w.open_tab_on(w.c);
  // This close succeeds because tab 2 now has the path a. With its former path b, activating it
  // would fail again.
  ASSERT_TRUE(w.app->close_tab(third).has_value());
  fs::remove(w.c);
  const auto restored = w.app->restore_closed_tab();
  ASSERT_FALSE(restored.has_value());
  // The tab is back in the bar although its folder could not be shown, so the count is 2 while the
  // activation stays with tab 2.
  EXPECT_EQ(w.app->tab_bar.tabs.size(), 2u);
  EXPECT_EQ(w.app->tab_bar.tabs.back().title, "c");
  EXPECT_EQ(w.app->tab_bar.active_tab_id, second);
  EXPECT_EQ(w.app->state.current_path, w.a);
}

TEST(Tabs, ANewTabOpensWhereTheFolderOptionsSay) {
  struct Case {
    NativeFolderOptionsStartLocation start;
    bool stale_recent_folders;
    NativeLocationKind kind;
  };
  const Case cases[] = {
      {NativeFolderOptionsStartLocation::Home, false, NativeLocationKind::Home},
      {NativeFolderOptionsStartLocation::ThisPc, false, NativeLocationKind::ThisPc},
      {NativeFolderOptionsStartLocation::LastFolder, false, NativeLocationKind::Folder},
      {NativeFolderOptionsStartLocation::LastFolder, true, NativeLocationKind::Home},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.start) * 10 + c.stale_recent_folders);
    Window w;
    w.app->folder_options.folder_options_start_location = c.start;
    // Neither path can be used: one doesn't exist and the other is relative. Last folder then has
    // nothing to open, and the new tab falls back to Home.
    if (c.stale_recent_folders) w.app->folder_lists.recent_folders = {w.temp / "gone", "relative"};
    w.app->search_box.search_query = "left behind";
    w.app->open_new_tab();
    EXPECT_EQ(w.app->tab_bar.tabs.size(), 2u);
    EXPECT_EQ(w.app->tab_bar.active_tab_id, 2u);
    EXPECT_EQ(w.app->tab_bar.tabs.back().location_kind, c.kind);
    EXPECT_EQ(w.app->location_kind, c.kind);
    EXPECT_TRUE(w.app->search_box.search_query.empty());
    EXPECT_EQ(w.app->status.status_message, native_text("status.new_tab_opened"));
    // The window's location kind may have changed with the new tab; the first tab must keep its
    // own kind and path.
    EXPECT_EQ(w.app->tab_bar.tabs.front(), (NativeQuillmereTab{"a", w.a, 1, NativeLocationKind::Folder}));
  }
}

TEST(Tabs, TheSelectedFolderOpensInANewTabOrIsAskedForInANewWindow) {
  Window w;
  const fs::path file = w.temp.file("a/plain.txt");
  const fs::path inner = w.temp.folder("a/inner");
  struct Case {
    Paths selected;
    ErrorKind kind;
    // Left empty where the kind alone is checked, as for the missing folder.
    std::string message;
  };
  const Case refusals[] = {
      {{}, ErrorKind::InvalidInput, "select exactly one folder to open in a new tab or window"},
      {{inner, file}, ErrorKind::InvalidInput, "select exactly one folder to open in a new tab or window"},
      {{file}, ErrorKind::InvalidInput, "selected item is not a folder"},
      {{w.temp / "a/missing"}, ErrorKind::NotFound, ""},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.message);
    // Set directly, so the selection can hold a path that doesn't exist.
    w.app->state.selected_paths = c.selected;
    const auto in_tab = w.app->open_selected_folder_in_new_tab();
    ASSERT_FALSE(in_tab.has_value());
    EXPECT_EQ(in_tab.error().kind(), c.kind);
    if (!c.message.empty()) {
      EXPECT_EQ(in_tab.error().message(), c.message);
    }
    const auto in_window = w.app->selected_folder_new_window_request();
    ASSERT_FALSE(in_window.has_value());
    // Both commands refuse a selection with the very same error, so the user reads one explanation
    // whichever was chosen.
    EXPECT_EQ(in_window.error(), in_tab.error());
    EXPECT_EQ(w.app->tab_bar.tabs.size(), 1u);
  }

  w.app->state.selected_paths = {inner};
  // This returns the folder and sets the status; no tab is added, and opening the window is left
  // to the caller.
  const auto window_folder = w.app->selected_folder_new_window_request();
  ASSERT_TRUE(window_folder.has_value());
  EXPECT_EQ(*window_folder, inner);
  EXPECT_EQ(w.app->status.status_message, text_with("status.new_window_requested", "name", "inner"));
  EXPECT_EQ(w.app->tab_bar.tabs.size(), 1u);

  w.app->state.select_path_with_mode(inner, NativeSelectionMode::Replace);
  // Opening in a new tab is not a navigation of the current one, so the way back must stay as it
  // is.
  const auto history = w.app->history.back;
  ASSERT_TRUE(w.app->open_selected_folder_in_new_tab().has_value());
  EXPECT_EQ(w.titles(), (std::vector<std::string>{"a", "inner"}));
  EXPECT_EQ(w.app->tab_bar.active_tab_id, 2u);
  EXPECT_EQ(w.app->state.current_path, inner);
  EXPECT_EQ(w.app->history.back, history);
  EXPECT_TRUE(w.app->state.selected_paths.empty());
  EXPECT_EQ(w.app->status.status_message, text_with("status.opened_new_tab", "name", "inner"));
  EXPECT_EQ(w.app->tab_bar.tabs.front().path, w.a);
}

TEST(Tabs, AThousandTabsKeepDistinctIdsAndTheirNumbers) {
  Window w;
  // 999 tabs beside the first make 1000. None is closed or moved before the number checks, so
  // position and id agree: number 1000 has id 1000 and number 9 has id 9.
  for (int i = 0; i < 999; ++i) w.app->open_new_tab();
  ASSERT_EQ(w.app->tab_bar.tabs.size(), 1000u);
  const std::vector<std::uint64_t> ids = w.ids();
  EXPECT_EQ(std::set<std::uint64_t>(ids.begin(), ids.end()).size(), 1000u);
  ASSERT_TRUE(w.app->activate_tab_number(1000).has_value());
  EXPECT_EQ(w.app->tab_bar.active_tab_id, 1000u);
  ASSERT_TRUE(w.app->activate_tab_number(9).has_value());
  EXPECT_EQ(w.app->tab_bar.active_tab_id, 9u);
  while (w.app->tab_bar.tabs.size() > 1) ASSERT_TRUE(w.app->close_tab(w.app->tab_bar.tabs.back().id).has_value());
  // The loop stops at one tab, since closing that one would ask for the window to close. The 999
  // others are all remembered, so the closed list has no lower limit than that.
  EXPECT_EQ(w.app->tab_bar.closed_tabs.size(), 999u);
}

TEST(Tabs, TitlesNameThePagesAndTheFoldersLastComponent) {
  struct Case {
    NativeLocationKind kind;
    fs::path path;
    std::string title;
  };
  // The root has no last component and stands for itself. The lone byte E9 after "caf" is not
  // valid UTF-8 and becomes U+FFFD. The two pages take their name from the kind and ignore the
  // path.
  const Case cases[] = {
      {NativeLocationKind::Folder, "/", "/"},
      {NativeLocationKind::Folder, "/home/me/Documents", "Documents"},
      // Conjoining jamo (ᄒ ᅡ ᆫ) become the syllable 한.
      {NativeLocationKind::Folder, "/x/\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "\xED\x95\x9C"},
      {NativeLocationKind::Folder, std::string("/x/caf\xE9"), "caf\uFFFD"},
      {NativeLocationKind::Trash, "/home/me", native_text("location.trash")},
      {NativeLocationKind::Home, "/home/me", native_text("location.home")},
  };
  for (const Case& c : cases) EXPECT_EQ(native_tab_title(c.kind, c.path), c.title) << c.path;

  NativeTabBarState bar;
  bar.tabs = {{"a", "/a", 1, NativeLocationKind::Folder}};
  // A single tab offers no close button, in line with close_tab, which would ask for the window to
  // close instead.
  EXPECT_FALSE(native_tab_bar_items(bar).front().closable);
  bar.tabs.push_back({"b", "/b", 2, NativeLocationKind::Folder});
  bar.active_tab_id = 2;
  // After title and id come the active flag and the closable flag: with two tabs both can be
  // closed, and b is active.
  EXPECT_EQ(native_tab_bar_items(bar), (std::vector<NativeTabBarItem>{{"a", 1, false, true}, {"b", 2, true, true}}));
}

TEST(Tabs, TheFullPathInTheWindowTitleAndTheTabsHoverText) {
  struct Case {
    NativeLocationKind kind;
    fs::path path;
    bool full_path;
    std::string title, hover;
  };
  // The hover text whenever no full path is shown: with the option off, or on a page.
  const std::string hint = native_text("window.open_or_drag_tab");
  const Case cases[] = {
      {NativeLocationKind::Folder, "/home/me/Documents", false, "Documents", hint},
      {NativeLocationKind::Folder, "/home/me/Documents", true, "/home/me/Documents", "/home/me/Documents"},
      {NativeLocationKind::Folder, "/", true, "/", "/"},
      // Shown as text: jamo composed, bytes that are not UTF-8 replaced.
      {NativeLocationKind::Folder, "/x/\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", true, "/x/\xED\x95\x9C",
       "/x/\xED\x95\x9C"},
      {NativeLocationKind::Folder, std::string("/x/caf\xE9"), true, "/x/caf\uFFFD", "/x/caf\uFFFD"},
      // A page keeps its name: it has no path of its own.
      {NativeLocationKind::Trash, "/home/me", true, native_text("location.trash"), hint},
      {NativeLocationKind::Home, "/home/me", true, native_text("location.home"), hint},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_window_title(c.kind, c.path, c.full_path), c.title) << c.path;
    // The empty title shows that the hover text is made from the tab's path and kind, not from its
    // stored title.
    const NativeQuillmereTab tab{"", c.path, 1, c.kind};
    EXPECT_EQ(native_tab_hover_text(tab, c.full_path), c.hover) << c.path;
  }
}

}  // namespace
}  // namespace quillmere::native
