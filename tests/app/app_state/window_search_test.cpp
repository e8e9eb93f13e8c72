#include "native/app_state/window_search.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/file_list/file_list_test_entries.h"

namespace quillmere::native {
namespace {

using namespace std::chrono_literals;
using testing::file_entry;
using testing::names_of;
using Names = std::vector<std::string>;

const std::filesystem::path kFolder = "/data";

NativeSearchResultsKey walk_key(const std::string& query) { return {kFolder, query, {}}; }
NativeSpotlightSearchKey index_key(const std::string& query) { return {kFolder, query, {}}; }

// Walks that find "<query>.txt" and "shared.txt"; index searches that find
// "shared.txt" again and "<query>-indexed.txt". `hold_index` keeps the index
// from answering until it is let go.
struct FakeSearches {
  std::atomic<bool> hold_index = false;
  std::atomic<bool> fail_walk = false;
  std::atomic<int> walks = 0;

  void install(NativeWindowSearch& search) {
    search.walk.runner = [this](const NativeSearchResultsKey& key,
                                const std::atomic<bool>&) -> Result<std::vector<FileEntry>> {
      ++walks;
      if (fail_walk) return fail_errno(ENOENT);
      return std::vector<FileEntry>{file_entry(key.query + ".txt"), file_entry("shared.txt")};
    };
    search.spotlight_runner = [this](const NativeSpotlightSearchKey& key,
                                     const std::atomic<bool>& cancel) -> NativeSpotlightSearchOutcome {
      while (hold_index && !cancel) std::this_thread::sleep_for(5ms);
      return std::vector<FileEntry>{file_entry("shared.txt"), file_entry(key.query + "-indexed.txt")};
    };
  }
};

// Frames of the loop until `done` holds (at most 5 s); the polls' outcomes
// are gathered.
template <class Done>
NativeWindowSearchPoll frames_until(NativeWindowSearch& search, const std::optional<NativeSearchResultsKey>& walk,
                                    const std::optional<NativeSpotlightSearchKey>& index, Done done,
                                    std::uint64_t folder_generation = 1) {
  NativeWindowSearchPoll gathered;
  for (int i = 0; i < 1000; ++i) {
    native_request_window_search(search, walk, index, folder_generation, {});
    const NativeWindowSearchPoll poll = native_poll_window_search(search, walk, index, kFolder, {});
    gathered.shown_changed |= poll.shown_changed;
    gathered.first_outcome |= poll.first_outcome;
    if (done()) return gathered;
    std::this_thread::sleep_for(5ms);
  }
  ADD_FAILURE() << "the searches never reported";
  return gathered;
}

Names shown_names(const NativeWindowSearch& search) {
  Result<const NativeFolderEntries*> shown = native_window_search_shown(search, kFolder);
  if (!shown) return {"error"};
  return names_of((*shown)->list());
}

TEST(NativeWindowSearch, TheWalkShowsFirstAndTheIndexAddsOnlyHitsItDidNotFind) {
  FakeSearches fakes;
  NativeWindowSearch search;
  fakes.install(search);
  fakes.hold_index = true;
  EXPECT_EQ(shown_names(search), Names{});  // nothing until the walk reports

  NativeWindowSearchPoll walked =
      frames_until(search, walk_key("a"), index_key("a"), [&] { return !search.walk.job.has_value(); });
  EXPECT_TRUE(walked.first_outcome);
  EXPECT_EQ(shown_names(search), (Names{"a.txt", "shared.txt"}));
  EXPECT_TRUE(native_window_search_running(search));  // the index still works

  fakes.hold_index = false;
  NativeWindowSearchPoll indexed =
      frames_until(search, walk_key("a"), index_key("a"), [&] { return !native_window_search_running(search); });
  EXPECT_TRUE(indexed.shown_changed);
  EXPECT_EQ(shown_names(search), (Names{"a.txt", "shared.txt", "a-indexed.txt"}));

  // Nothing new: the list keeps its generation, so the view's order holds.
  const std::uint64_t generation = search.shown.generation();
  EXPECT_FALSE(native_refresh_window_search_shown(search, kFolder));
  EXPECT_EQ(search.shown.generation(), generation);

  // Another folder shows nothing of this one.
  EXPECT_TRUE(native_refresh_window_search_shown(search, "/elsewhere"));
  EXPECT_TRUE(native_window_search_shown(search, "/elsewhere").value()->empty());
}

TEST(NativeWindowSearch, ANewQueryKeepsTheOldListAndJoinsNoHitsOfAnotherQuery) {
  FakeSearches fakes;
  NativeWindowSearch search;
  fakes.install(search);
  frames_until(search, walk_key("a"), index_key("a"), [&] { return !native_window_search_running(search); });

  // The walk of "b" has not reported while the index of "b" has: the old
  // list stays, without the new hits, and no count is shown for it.
  search.walk.runner = [](const NativeSearchResultsKey&, const std::atomic<bool>& cancel) {
    while (!cancel) std::this_thread::sleep_for(5ms);
    return Result<std::vector<FileEntry>>(fail_cancelled());
  };
  NativeWindowSearchPoll poll = frames_until(search, walk_key("b"), index_key("b"), [&] {
    return search.spotlight_search && search.spotlight_search->results && !search.spotlight_search->job;
  });
  EXPECT_FALSE(poll.first_outcome);
  EXPECT_EQ(shown_names(search), (Names{"a.txt", "shared.txt"}));

  // The query cleared: both are dropped and the walk is cancelled.
  native_poll_window_search(search, std::nullopt, std::nullopt, kFolder, {});
  EXPECT_FALSE(native_window_search_running(search));
  EXPECT_FALSE(search.spotlight_search.has_value());
}

TEST(NativeWindowSearch, AFailedWalkIsShownAsItsErrorAndACommandOrANewListingWalksAgain) {
  FakeSearches fakes;
  NativeWindowSearch search;
  fakes.install(search);
  fakes.fail_walk = true;
  frames_until(search, walk_key("a"), std::nullopt, [&] { return !search.walk.job.has_value(); });
  Result<const NativeFolderEntries*> shown = native_window_search_shown(search, kFolder);
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error().kind(), ErrorKind::NotFound);

  fakes.fail_walk = false;
  native_invalidate_window_search(search);
  NativeWindowSearchPoll again =
      frames_until(search, walk_key("a"), std::nullopt, [&] { return search.walk.snapshot->entries.has_value(); });
  EXPECT_FALSE(again.first_outcome);  // the same query: its count is not shown again
  EXPECT_EQ(shown_names(search), (Names{"a.txt", "shared.txt"}));
  EXPECT_EQ(fakes.walks, 2);

  // The folder's listing changed (a new generation): walked again once.
  native_request_window_search(search, walk_key("a"), std::nullopt, 2, {});
  ASSERT_TRUE(search.walk.job.has_value());
  frames_until(
      search, walk_key("a"), std::nullopt, [&] { return !search.walk.job.has_value(); }, 2);
  native_request_window_search(search, walk_key("a"), std::nullopt, 2, {});
  EXPECT_FALSE(search.walk.job.has_value());
  EXPECT_EQ(fakes.walks, 3);
}

TEST(NativeWindowSearch, TheKeyAndTheMerge) {
  EXPECT_EQ(native_folder_search_key(NativeLocationKind::Folder, kFolder, "  a b ", {}), walk_key("a b"));
  EXPECT_FALSE(native_folder_search_key(NativeLocationKind::Folder, kFolder, " \t\u3000", {}));
  EXPECT_FALSE(native_folder_search_key(NativeLocationKind::Home, kFolder, "a", {}));

  // Paths compare component by component; the walk's copy is the one kept.
  FileEntry walked = file_entry("x.txt");
  FileEntry again = file_entry("x.txt");
  again.set_path("/data//x.txt");
  again.size = 7;
  const std::vector<FileEntry> merged =
      native_merge_spotlight_hits({walked}, {again, file_entry("y.txt"), file_entry("y.txt")});
  ASSERT_EQ(names_of(merged), (Names{"x.txt", "y.txt"}));
  EXPECT_FALSE(merged[0].size.has_value());
}

}  // namespace
}  // namespace quillmere::native
