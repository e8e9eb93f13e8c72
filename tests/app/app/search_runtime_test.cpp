// A folder searched from the search box as the window does it: the query is
// applied, the frame loop takes the walk's and the index's results from
// their threads, and the view, the status line and the activity follow.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/app/window_test_support.h"
#include "core/support/temp_folder.h"
#include "native/formatting_files/search_result_count.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Names = std::vector<std::string>;

struct SearchedWindow {
  quillmere::testing::TempFolder temp;
  std::unique_ptr<NativeQuillmereApp> app;
  testing::RecordingFrame frame;

  SearchedWindow() {
    temp.file("report.txt");
    temp.file("notes.txt");
    temp.file("deep/Report 2.md");
    temp.file("deep/er/old report.pdf");
    temp.file(".cache/report.tmp");  // a hidden folder is not entered
    app = testing::app_on(temp.path());
    // No system index in these tests unless one puts its own in.
    app->search.spotlight_runner = [](const NativeSpotlightSearchKey&, const std::atomic<bool>&) {
      return NativeSpotlightSearchOutcome(std::vector<FileEntry>{});
    };
  }

  // Frames until no search job runs (at most 5 s).
  void frames_until_reported() {
    for (int i = 0; i < 1000; ++i) {
      app->run_frame_logic(frame);
      if (!native_window_search_running(app->search)) return;
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "the search never reported";
  }

  Names shown() {
    Names names;
    auto entries = app->displayed_entries();
    if (!entries) return {"error: " + entries.error().display_text()};
    for (const FileEntry& entry : *entries) names.push_back(fs::relative(entry.path(), temp.path()).string());
    return names;
  }
};

TEST(SearchInTheWindow, AQueryListsMatchesFromEverySubfolderOnceTheWalkReports) {
  SearchedWindow w;
  ASSERT_TRUE(w.app->set_search_query("  report "));
  // Nothing of another search to show yet, and no count until the walk's.
  EXPECT_EQ(w.shown(), Names{});
  EXPECT_FALSE(w.app->status.status_message.has_value());

  w.frames_until_reported();
  EXPECT_EQ(w.shown(), (Names{"deep/er/old report.pdf", "deep/Report 2.md", "report.txt"}));
  EXPECT_EQ(w.app->status.status_message, format_search_result_count(3));
  EXPECT_EQ(w.app->displayed_entries_view()->entries.size(), 3u);

  // A narrower query: the last results stay on show until its walk reports.
  ASSERT_TRUE(w.app->set_search_query("old"));
  EXPECT_EQ(w.shown().size(), 3u);
  w.frames_until_reported();
  EXPECT_EQ(w.shown(), Names{"deep/er/old report.pdf"});
  EXPECT_EQ(w.app->status.status_message, format_search_result_count(1));

  // Cleared: the folder's own listing, at once.
  ASSERT_TRUE(w.app->set_search_query(""));
  const Names listed = w.shown();
  EXPECT_TRUE(std::ranges::count(listed, "deep") && std::ranges::count(listed, "notes.txt"));
  EXPECT_EQ(w.app->status.status_message,
            native_format_text("status.folder_count", {{"count", std::to_string(listed.size())}}));
}

TEST(SearchInTheWindow, ACommandWalksAgainAndTheViewOptionsChangeWhatIsFound) {
  SearchedWindow w;
  ASSERT_TRUE(w.app->set_search_query("report"));
  w.frames_until_reported();
  ASSERT_EQ(w.shown().size(), 3u);

  w.temp.file("deep/er/est/report.log");
  ASSERT_TRUE(w.app->perform_command(NativeQuillmereCommand{NativeCommandKind::SelectAll}));
  EXPECT_EQ(w.shown().size(), 3u);  // until the new walk reports
  w.frames_until_reported();
  EXPECT_EQ(w.shown().size(), 4u);

  // System folders included: the hidden folder is searched too.
  w.app->folder_options.folder_options_search.system_directories = true;
  w.frames_until_reported();
  EXPECT_EQ(w.shown().size(), 5u);
  EXPECT_TRUE(std::ranges::count(w.shown(), ".cache/report.tmp"));
}

TEST(SearchInTheWindow, TheIndexAddsWhatTheWalkDidNotFindAndAFailedWalkShowsItsError) {
  SearchedWindow w;
  std::atomic<bool> index_may_answer = false;
  w.app->search.spotlight_runner = [&](const NativeSpotlightSearchKey& key, const std::atomic<bool>& cancel) {
    while (!index_may_answer && !cancel) std::this_thread::sleep_for(5ms);
    std::vector<FileEntry> hits;
    for (const char* name : {"report.txt", "notes.txt"}) {
      FileEntry hit;
      hit.set_path(key.folder / name);
      hit.name = name;
      hits.push_back(std::move(hit));
    }
    return NativeSpotlightSearchOutcome(std::move(hits));
  };
  ASSERT_TRUE(w.app->set_search_query("report"));
  for (int i = 0; i < 1000 && w.app->search.walk.job; ++i) {
    w.app->run_frame_logic(w.frame);
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(w.shown().size(), 3u);
  EXPECT_TRUE(native_window_search_running(w.app->search));  // the index still works
  index_may_answer = true;
  w.frames_until_reported();
  // Its copy of report.txt is not added twice.
  EXPECT_EQ(w.shown(), (Names{"notes.txt", "deep/er/old report.pdf", "deep/Report 2.md", "report.txt"}));

  // The searched folder is gone: the view shows why.
  fs::remove_all(w.temp.path());
  ASSERT_TRUE(w.app->set_search_query("notes"));
  w.frames_until_reported();
  const auto shown = w.app->displayed_entries();
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().kind(), ErrorKind::NotFound);
}

}  // namespace
}  // namespace quillmere::native
