// The address bar on a real window: entering and leaving editing, typed
// paths, breadcrumb clicks and the drop-down list with its keys.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"
#include "native/app/startup.h"
#include "native/formatting_files/item_counts.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<fs::path>;
using Key = shell::Key;

// A window over root/inner/deep in a temporary folder. The members are initialized in order, so
// the folders exist before the app is built, and they are destroyed in reverse, so the app goes
// before the folder it shows.
struct Window {
  testing::TempFolder temp;
  fs::path root = temp.folder("root");
  fs::path inner = temp.folder("root/inner");
  fs::path deep = temp.folder("root/inner/deep");
  std::unique_ptr<NativeQuillmereApp> app;

  // Without a start folder the window opens at deep, which leaves two parents to navigate to.
  explicit Window(const fs::path& start = {}) {
    NativeRunOptions options;
    options.initial_path = start.empty() ? deep : start;
    options.initial_path_is_default = false;
    app = native_build_app(options);
  }
  // Read-only access for the checks; the tests change the bar through app->address_bar.
  const NativeAddressBarState& bar() const { return app->address_bar; }
};

// The four flags, the selection and the text in one comparable value.
struct BarState {
  std::string text;
  std::size_t selection;
  bool editing, focus, list, expanded;
  bool operator==(const BarState&) const = default;
};
BarState bar_state(const NativeAddressBarState& bar) {
  // The values are matched to BarState's members by position. Four of them are flags, so a swapped
  // pair would compile and compare the wrong things.
  return {bar.address_text,      bar.address_list_selection,   bar.address_editing, bar.address_focus_requested,
          bar.address_list_open, bar.address_overflow_expanded};
}

shell::InputEvent key(Key k, bool control = false) {
  shell::InputEvent event;
  event.kind = shell::InputEventKind::Key;
  event.key = k;
  event.pressed = true;
  event.modifiers.control = control;
  return event;
}

TEST(AddressBarActions, EachWayInAndOutOfEditingSetsTheBarAsAWhole) {
  Window w;
  const std::string here = w.deep.string();
  // Set beforehand to tell the two ways in apart: starting to edit keeps an earlier error, while
  // opening the list clears it.
  w.app->status.error_message = "earlier";

  // Switched on so that the check below shows editing switches it off.
  w.app->address_bar.address_overflow_expanded = true;
  w.app->start_address_editing();
  EXPECT_EQ(bar_state(w.bar()), (BarState{here, 0, true, true, false, false}));
  EXPECT_EQ(w.app->status.status_message, native_text("status.address_bar_focused"));
  EXPECT_EQ(w.app->status.error_message, "earlier");  // kept

  // Opening the list drops an unfinished text and puts the current path back.
  w.app->address_bar.address_text = "/typed";
  w.app->show_address_bar_list();
  EXPECT_EQ(bar_state(w.bar()), (BarState{here, 0, true, true, true, false}));
  EXPECT_FALSE(w.app->status.error_message.has_value());
  EXPECT_FALSE(w.bar().address_list_items.empty());  // built as it opens

  // Moved off the first row so that the return to 0 can be seen.
  w.app->address_bar.address_list_selection = 2;
  w.app->expand_address_breadcrumb_path();
  EXPECT_EQ(bar_state(w.bar()), (BarState{here, 0, false, false, false, true}));
  EXPECT_EQ(w.app->status.status_message, native_text("status.address_path_expanded"));

  // Any navigation ends the expansion.
  ASSERT_TRUE(w.app->navigate_to_with_history(w.inner).has_value());
  EXPECT_FALSE(w.bar().address_overflow_expanded);
  // The bar's text follows the navigation without a separate update.
  EXPECT_EQ(w.bar().address_text, w.inner.string());

  // A page's name, and leaving a virtual page's editing.
  w.app->start_address_editing();
  // Going to a page from the middle of an edit ends the edit, and the text becomes the page's
  // name, not a path.
  w.app->navigate_home();
  EXPECT_EQ(bar_state(w.bar()), (BarState{native_text("location.home"), 0, false, false, false, false}));
}

TEST(AddressBarActions, EnterOpensATypedFolderAndAFailureShowsItsErrorAndGoesBack) {
  Window w;
  w.app->start_address_editing();
  // Blanks around the path are trimmed, so the folder still opens.
  w.app->address_bar.address_text = "  " + w.root.string() + "\t";
  // The first argument tells that the field lost focus, the second that Enter was pressed.
  w.app->finish_address_bar_edit(true, true);
  EXPECT_EQ(w.app->state.current_path, w.root);
  // A typed address goes through the history, so Back returns to deep.
  EXPECT_EQ(w.app->history.back, Paths{w.deep});
  EXPECT_EQ(bar_state(w.bar()), (BarState{w.root.string(), 0, false, false, false, false}));
  EXPECT_EQ(w.app->status.status_message, native_text("status.address_opened"));

  const fs::path file = w.temp.file("root/report.txt");
  struct Case {
    std::string typed;
    std::string error;
  };
  // Both kinds of failure end the same way: the error is shown, the folder stays, and the rejected
  // text gives way to the current path.
  for (const Case& c : {Case{file.string(), "address path is not a folder"},
                        Case{(w.temp / "nowhere").string(), "address path does not exist"}}) {
    w.app->start_address_editing();
    w.app->address_bar.address_text = c.typed;
    w.app->finish_address_bar_edit(true, true);
    EXPECT_EQ(w.app->status.error_message, c.error);
    EXPECT_EQ(w.app->state.current_path, w.root);
    EXPECT_EQ(bar_state(w.bar()), (BarState{w.root.string(), 0, false, false, false, false}));
  }

  // Leaving the field without Enter cancels quietly, unless the list is open.
  w.app->status.status_message.reset();
  w.app->start_address_editing();
  w.app->address_bar.address_text = w.inner.string();
  w.app->finish_address_bar_edit(false, false);  // still focused: nothing
  EXPECT_TRUE(w.bar().address_editing);
  w.app->show_address_bar_list();
  w.app->finish_address_bar_edit(true, false);
  // While the list is open, losing focus does not end the edit. Otherwise reaching for a row would
  // cancel the bar before the row could be opened.
  EXPECT_TRUE(w.bar().address_editing);
  // The flag is cleared directly, so that only the list closes and the edit goes on. The text has
  // to be typed again because opening the list replaced it.
  w.app->address_bar.address_list_open = false;
  w.app->address_bar.address_text = w.inner.string();
  // Cleared once more so that any message found below must come from the cancel.
  w.app->status.status_message.reset();
  w.app->finish_address_bar_edit(true, false);
  EXPECT_EQ(bar_state(w.bar()), (BarState{w.root.string(), 0, false, false, false, false}));
  EXPECT_EQ(w.app->state.current_path, w.root);
  EXPECT_FALSE(w.app->status.status_message.has_value());
}

TEST(AddressBarActions, ARelativeAddressIsReadAgainstTheWorkingDirectory) {
  Window w;
  const fs::path previous = fs::current_path();
  // The working directory belongs to the whole process. It is put back before the assertions,
  // because a failed ASSERT returns at once and would leave it changed for later tests.
  fs::current_path(w.root);
  const auto opened = w.app->submit_address_path("inner");
  fs::current_path(previous);
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  EXPECT_EQ(w.app->state.current_path, w.inner);
  // The relative text must not survive as the current path, since it would mean another folder
  // once the working directory changes.
  EXPECT_TRUE(w.app->state.current_path.is_absolute());
}

TEST(AddressBarActions, TheCurrentSegmentCopiesItsPathAndAnyOtherOpensItsFolder) {
  Window w;
  std::vector<std::string> written;
  bool writable = true;
  // The writer stands in for the clipboard. It captures writable by reference, so switching that
  // off later makes the same writer fail.
  const NativeClipboardTextWriter writer = [&](const std::string& text) -> Status {
    if (!writable) return fail(ErrorKind::Other, "failed to write text pasteboard");
    written.push_back(text);
    return {};
  };
  const auto now = std::chrono::steady_clock::now();

  auto segments = w.app->current_breadcrumb_segments();
  ASSERT_EQ(segments.back().path, w.deep);
  w.app->click_breadcrumb_segment(segments.back(), writer, now);
  // The path is copied in quotes, in the same form as the copy as path command gives.
  EXPECT_EQ(written, std::vector<std::string>{"\"" + w.deep.string() + "\""});
  EXPECT_EQ(w.app->status.status_message, format_item_count(1, "status.action.path_copied"));
  ASSERT_TRUE(w.app->status.toast.has_value());
  EXPECT_EQ(w.app->status.toast->first, copy_as_path_toast_message(written.back()));
  // Clicking the current segment only copies; it does not navigate.
  EXPECT_EQ(w.app->state.current_path, w.deep);

  // A page's one segment copies the folder the window last showed.
  w.app->navigate_gallery();
  segments = w.app->current_breadcrumb_segments();
  ASSERT_EQ(segments.size(), 1u);
  // The gallery's only segment is also its current one, so the click copies. It carries deep, the
  // folder shown before the page was opened.
  w.app->click_breadcrumb_segment(segments.front(), writer, now);
  EXPECT_EQ(written.back(), "\"" + w.deep.string() + "\"");
  EXPECT_EQ(w.app->location_kind, NativeLocationKind::Gallery);

  writable = false;
  // The toast of the earlier copy is removed, so one found after the failed write could only be
  // new.
  w.app->status.toast.reset();
  w.app->click_breadcrumb_segment(segments.front(), writer, now);
  EXPECT_EQ(w.app->status.error_message, "failed to write text pasteboard");
  EXPECT_FALSE(w.app->status.toast.has_value());

  ASSERT_TRUE(w.app->navigate_to_with_history(w.deep).has_value());
  segments = w.app->current_breadcrumb_segments();
  // The path ends in root, inner, deep, so the third segment from the end is root, however long
  // the temporary folder's own path is.
  const BreadcrumbSegment root_segment = segments[segments.size() - 3];
  ASSERT_EQ(root_segment.path, w.root);
  w.app->click_breadcrumb_segment(root_segment, writer, now);
  EXPECT_EQ(w.app->state.current_path, w.root);
  // Opening a segment records the folder being left, so Back leads to deep again.
  EXPECT_EQ(w.app->history.back.back(), w.deep);
  EXPECT_EQ(w.app->status.status_message, native_text("status.breadcrumb_opened"));

  fs::remove(w.deep);
  // The segment is built by hand, since at root the bar no longer offers deep. Its folder is gone,
  // so the click reports an error and the window stays where it was.
  w.app->click_breadcrumb_segment({"deep", w.deep}, writer, now);
  EXPECT_TRUE(w.app->status.error_message.has_value());
  EXPECT_EQ(w.app->state.current_path, w.root);
}

TEST(AddressBarActions, TheListsKeysWalkItAndEnterOpensTheSelectedRow) {
  Window w;
  // The window starts at deep, so after these two steps the back list is deep, inner. Newest
  // first, the list shows inner before deep.
  ASSERT_TRUE(w.app->navigate_to_with_history(w.inner).has_value());
  ASSERT_TRUE(w.app->navigate_to_with_history(w.root).has_value());
  // deep is already offered by the history, so this pin adds no second row for it.
  w.app->folder_lists.quick_access_pins = {w.deep};

  // A closed list leaves the key in the events. The same Down is still there when the list is
  // opened and tried again.
  shell::InputEventList events = {key(Key::Down)};
  EXPECT_FALSE(w.app->take_address_bar_list_keys(events));  // the list is closed
  EXPECT_EQ(events.size(), 1u);

  w.app->show_address_bar_list();
  // root (current), inner and deep (history), then favorites and the pin.
  const auto& items = w.bar().address_list_items;
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0].path, w.root);
  EXPECT_EQ(items[1].path, w.inner);
  EXPECT_EQ(items[2].path, w.deep);

  EXPECT_TRUE(w.app->take_address_bar_list_keys(events));
  EXPECT_TRUE(events.empty());
  // The first row is selected when the list opens, so Down goes to row 1, which is inner.
  EXPECT_EQ(w.bar().address_list_selection, 1u);
  EXPECT_EQ(w.app->status.status_message, native_format_text("status.address_list_selection", {{"label", "inner"}}));

  // With Control held the key is not the list's, and it stays for other handlers.
  events = {key(Key::Down, /*control=*/true)};
  EXPECT_FALSE(w.app->take_address_bar_list_keys(events));
  EXPECT_EQ(events.size(), 1u);

  events = {key(Key::Up), key(Key::Up)};
  EXPECT_TRUE(w.app->take_address_bar_list_keys(events));  // one key a frame
  // From row 1 the first Up gives 0. Had the second also counted, the selection would have wrapped
  // round to the last row.
  EXPECT_EQ(w.bar().address_list_selection, 0u);

  w.app->address_bar.address_list_selection = 1;
  events = {key(Key::Enter)};
  EXPECT_TRUE(w.app->take_address_bar_list_keys(events));
  // Enter opens the row in the window, closes the list and ends the edit in one step.
  EXPECT_EQ(w.app->state.current_path, w.inner);
  EXPECT_EQ(bar_state(w.bar()), (BarState{w.inner.string(), 0, false, false, false, false}));
  EXPECT_EQ(w.app->status.status_message, native_format_text("status.address_opened_from_list", {{"label", "inner"}}));

  // A row whose folder went away since the list was built.
  w.app->show_address_bar_list();
  // Copied out of the list, so the row outlives any change to it. The current folder is now inner,
  // followed by root and deep from the history, which puts deep at index 2.
  const NativeAddressBarListItem deep_row = w.bar().address_list_items[2];
  ASSERT_EQ(deep_row.path, w.deep);
  // The rows were checked when the list was built, so a folder removed since then is only noticed
  // on opening.
  fs::remove(w.deep);
  ASSERT_FALSE(w.app->open_address_bar_list_item(deep_row).has_value());
  EXPECT_FALSE(w.bar().address_list_open);
  // The list closes even on failure, but the edit goes on, so another address can be typed. The
  // window keeps its folder.
  EXPECT_TRUE(w.bar().address_editing);
  EXPECT_EQ(w.app->state.current_path, w.inner);
}

TEST(AddressBarActions, WithNoFolderLeftTheListIsEmptyAndEnterOnlyClosesIt) {
  testing::TempFolder temp;
  const fs::path alone = temp.folder("alone");
  Window w(alone);
  const char* home = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved = home != nullptr ? home : "";
  // HOME names a folder that does not exist, so no row can come from the home folder.
  setenv("HOME", (temp / "no-home").c_str(), 1);
  // The current folder goes too, after the window has opened on it, so not even the Current
  // section has a row.
  fs::remove(alone);
  w.app->show_address_bar_list();
  EXPECT_TRUE(w.bar().address_list_items.empty());
  w.app->status.status_message.reset();
  // With no rows there is nothing to move to: no value is returned, the selection stays 0 and no
  // message is shown.
  EXPECT_FALSE(w.app->move_address_bar_list_selection(true).has_value());
  EXPECT_EQ(w.bar().address_list_selection, 0u);
  EXPECT_FALSE(w.app->status.status_message.has_value());
  // Enter on an empty list is not an error; it only closes the list.
  ASSERT_TRUE(w.app->open_selected_address_bar_list_item().has_value());
  EXPECT_FALSE(w.bar().address_list_open);
  // HOME is restored for later tests. If it was not set before, it is removed again, since an
  // empty HOME is not the same as none.
  if (home != nullptr) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
}

}  // namespace
}  // namespace quillmere::native
