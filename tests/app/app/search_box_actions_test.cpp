// The search box's rules on a real window: what a frame of typing, Enter,
// Escape, the clear button and the recent-searches list does to the applied
// query and the history.

#include <gtest/gtest.h>

#include <thread>

#include "app/app/window_test_support.h"
#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"
#include "native/app/startup.h"
#include "native/formatting_files/search_result_count.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using History = std::vector<std::string>;

struct Window {
  quillmere::testing::TempFolder temp;
  std::unique_ptr<NativeQuillmereApp> app;
  Window() {
    temp.file("one.txt");
    temp.file("two.txt");
    NativeRunOptions options;
    options.initial_path = temp.path();
    options.initial_path_is_default = false;
    app = native_build_app(options);
  }
  NativeSearchBoxState& box() { return app->search_box; }

  // One frame of the box in which the field had the keyboard.
  void frame(NativeSearchBoxFrame f, std::optional<NativeSearchHistoryListOutput> list = {}) {
    app->apply_search_box_frame(f);
    if (!box().history_list_shown()) list.reset();
    app->apply_search_history_list_frame(f, list);
  }
  void type(const std::string& text) { frame({.text = text, .changed = true, .has_or_had_focus = true}); }
  void enter() { frame({.text = box().search_text, .enter_pressed = true, .has_or_had_focus = true}); }
  // Frames of the loop until the folder's search has reported.
  void settle() {
    testing::RecordingFrame loop_frame;
    for (int i = 0; i < 1000 && native_window_search_running(app->search); ++i) {
      app->run_frame_logic(loop_frame);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

TEST(SearchBoxActions, TypingAppliesNothingUntilEnterWhichAppliesAndRecords) {
  Window w;
  w.type("rep");
  w.type("report");
  EXPECT_EQ(w.box().search_text, "report");
  EXPECT_TRUE(w.box().search_query.empty());
  EXPECT_TRUE(w.box().search_history.empty());

  w.app->state.select_path_with_mode(w.temp / "one.txt", NativeSelectionMode::Replace);
  w.enter();
  EXPECT_EQ(w.box().search_query, "report");
  EXPECT_EQ(w.box().search_history, History{"report"});
  EXPECT_TRUE(w.box().search_focus_requested);
  EXPECT_TRUE(w.app->state.selected_paths.empty());
  w.settle();
  EXPECT_EQ(w.app->status.status_message, format_search_result_count(w.app->displayed_entries()->size()));

  // The same word later, with blanks around it, moves to the front once.
  w.type("budget");
  w.enter();
  w.type("  report ");
  w.enter();
  EXPECT_EQ(w.box().search_query, "  report ");  // applied as typed
  EXPECT_EQ(w.box().search_history, (History{"report", "budget"}));
}

TEST(SearchBoxActions, EmptyingTheBoxOrEscapeRemovesTheQueryAtOnce) {
  Window w;
  w.type("report");
  w.enter();
  w.type("repor");
  EXPECT_EQ(w.box().search_query, "report");  // still applied while text remains
  w.type("");
  EXPECT_TRUE(w.box().search_query.empty());
  EXPECT_EQ(w.app->status.status_message,
            native_format_text("status.folder_count", {{"count", std::to_string(w.app->displayed_entries()->size())}}));

  w.type("x");
  w.enter();
  // Escape emptied the box before it was drawn; Enter is not looked at then.
  w.frame({.text = "", .changed = true, .cleared = true, .enter_pressed = true, .has_or_had_focus = true});
  EXPECT_TRUE(w.box().search_query.empty());
  EXPECT_TRUE(w.box().search_text.empty());
  EXPECT_EQ(w.box().search_history, (History{"x", "report"}));

  // In the Trash the count is always the result count.
  w.app->location_kind = NativeLocationKind::Trash;
  ASSERT_TRUE(w.app->set_search_query("").has_value());
  EXPECT_EQ(w.app->status.status_message, format_search_result_count(0));
}

TEST(SearchBoxActions, TheRecentSearchesOpenOnAClickAndAPickAppliesIt) {
  Window w;
  w.box().search_history = {"new", "old"};
  // A click released in the empty box opens the list.
  w.frame({.text = "", .released_inside = true, .has_or_had_focus = true});
  EXPECT_TRUE(w.box().history_list_shown());

  // A removal wins over a choice in the same frame.
  w.box().search_history_selection = 1;
  w.frame({.text = "", .has_or_had_focus = true}, NativeSearchHistoryListOutput{"new", "old", true});
  EXPECT_EQ(w.box().search_history, History{"new"});
  EXPECT_FALSE(w.box().search_history_selection.has_value());
  EXPECT_TRUE(w.box().search_query.empty());

  w.frame({.text = "", .has_or_had_focus = true}, NativeSearchHistoryListOutput{"new", std::nullopt, true});
  EXPECT_EQ(w.box().search_query, "new");
  EXPECT_EQ(w.box().search_text, "new");
  EXPECT_FALSE(w.box().search_history_open);

  // The keyboard's choice (Enter on the selected row).
  w.box().search_history = {"a", "b"};
  w.type("");
  w.box().search_history_open = true;
  w.box().search_history_selection = 1;
  w.frame({.text = "", .has_or_had_focus = true, .keyboard_choice = "b"}, NativeSearchHistoryListOutput{});
  EXPECT_EQ(w.box().search_query, "b");
  EXPECT_EQ(w.box().search_history, (History{"b", "a"}));
}

TEST(SearchBoxActions, TheListClosesWhenNothingHoldsItOpenAndNeverShowsOverText) {
  Window w;
  w.box().search_history = {"a"};
  w.box().search_history_open = true;

  // Typing hides it and drops the selection, though it stays wanted.
  w.box().search_history_selection = 0;
  w.type("x");
  EXPECT_FALSE(w.box().history_list_shown());
  EXPECT_FALSE(w.box().search_history_selection.has_value());
  w.type("");

  // The pointer over the list, or the field's focus, keeps it.
  w.frame({.text = "", .has_or_had_focus = false}, NativeSearchHistoryListOutput{{}, {}, true});
  EXPECT_TRUE(w.box().search_history_open);
  w.frame({.text = "", .has_or_had_focus = true}, NativeSearchHistoryListOutput{});
  EXPECT_TRUE(w.box().search_history_open);
  w.frame({.text = "", .has_or_had_focus = false}, NativeSearchHistoryListOutput{});
  EXPECT_FALSE(w.box().search_history_open);
}

TEST(SearchBoxActions, FocusAndClearingTheHistoryReport) {
  Window w;
  w.box().search_history = {"a", "b"};
  w.box().search_history_selection = 1;
  w.app->clear_search_history();
  EXPECT_TRUE(w.box().search_history.empty());
  EXPECT_FALSE(w.box().search_history_selection.has_value());
  EXPECT_EQ(w.app->status.status_message, native_text("status.search_history_cleared"));
  w.app->focus_search_box();
  EXPECT_TRUE(w.box().search_focus_requested);
  EXPECT_EQ(w.app->status.status_message, native_text("status.search_box_focused"));
}

}  // namespace
}  // namespace quillmere::native
