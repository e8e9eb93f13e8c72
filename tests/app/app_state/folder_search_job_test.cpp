#include "native/app_state/folder_search_job.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/file_list/file_list_test_entries.h"
#include "core/support/temp_folder.h"

namespace quillmere::native {
namespace {

using namespace std::chrono_literals;
using testing::file_entry;
using testing::names_of;
using Names = std::vector<std::string>;

NativeSearchResultsKey key_for(const std::string& folder, const std::string& query) { return {folder, query, {}}; }

// The runner captures this, so a FakeWalk must stay in place and outlive the walks started with
// it. The tests declare it before the search.
struct FakeWalk {
  std::atomic<int> runs = 0;
  std::atomic<int> cancels_seen = 0;
  std::atomic<bool> hold = false;
  NativeFolderSearchRunner runner() {
    return
        [this](const NativeSearchResultsKey& key, const std::atomic<bool>& cancel) -> Result<std::vector<FileEntry>> {
          // Counted before the wait, so a test that sees runs reach 2 knows the second walk has
          // started and can go on to cancel it.
          ++runs;
          if (hold) {
            // Waits at most 500 times 10 ms, about 5 seconds. Since hold is read once on entry,
            // clearing it later does not release a walk already waiting here; cancel does.
            for (int i = 0; i < 500 && !cancel; ++i) std::this_thread::sleep_for(10ms);
            if (cancel) {
              ++cancels_seen;
              return fail_cancelled();
            }
          }
          // ENOENT is what the error test later expects to see as ErrorKind::NotFound.
          if (key.query == "bad") return fail_errno(ENOENT);
          return std::vector<FileEntry>{file_entry(key.query)};
        };
  }
};

// Returns the poll after which no job is left, which is the one that carries the outcome flags.
// After 500 polls it records a failure and returns an empty poll, so the calling test still runs
// on.
NativeFolderSearchPoll poll_until_reported(NativeFolderSearch& search, const NativeSearchResultsKey& wanted) {
  for (int i = 0; i < 500; ++i) {
    NativeFolderSearchPoll poll = native_poll_folder_search(search, wanted, {});
    if (!search.job) return poll;
    std::this_thread::sleep_for(10ms);
  }
  ADD_FAILURE() << "the walk never reported";
  return {};
}

template <class Condition>
bool eventually(Condition condition) {
  // On success the condition runs twice, here and in the return, so it must be a plain read
  // without side effects.
  for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(10ms);
  return condition();
}

TEST(NativeFolderSearchJob, ResultsOfTheSameFolderStayUntilTheNewWalkReports) {
  FakeWalk walk;
  NativeFolderSearch search;
  search.runner = walk.runner();
  native_request_folder_search(search, key_for("/a", "one"));
  EXPECT_EQ(native_folder_search_shown(search, "/a"), nullptr);  // nothing yet
  NativeFolderSearchPoll first = poll_until_reported(search, key_for("/a", "one"));
  EXPECT_TRUE(first.first_outcome);
  ASSERT_NE(native_folder_search_shown(search, "/a"), nullptr);
  EXPECT_EQ(names_of(native_folder_search_shown(search, "/a")->value()), Names{"one"});

  // Typing on: the old list shows while the new walk runs; another folder shows none.
  walk.hold = true;
  native_request_folder_search(search, key_for("/a", "two"));
  // The trailing slash is deliberate: "/a/" has to find the results stored for "/a".
  EXPECT_EQ(names_of(native_folder_search_shown(search, "/a/")->value()), Names{"one"});
  EXPECT_EQ(native_folder_search_shown(search, "/b"), nullptr);
  EXPECT_TRUE(native_poll_folder_search(search, key_for("/a", "two"), {}).repaint_at);

  // Replacing the walk cancels it; its result never arrives.
  ASSERT_TRUE(eventually([&] { return walk.runs == 2; }));
  // Affects only walks that start from now on. The second one is already in its loop and leaves it
  // through the cancel that the next request causes.
  walk.hold = false;
  native_request_folder_search(search, key_for("/a", "three"));
  EXPECT_TRUE(eventually([&] { return walk.cancels_seen == 1; }));
  NativeFolderSearchPoll third = poll_until_reported(search, key_for("/a", "three"));
  EXPECT_TRUE(third.first_outcome);
  EXPECT_EQ(names_of(native_folder_search_shown(search, "/a")->value()), Names{"three"});
}

TEST(NativeFolderSearchJob, ASnapshotIsReusedUntilACommandDropsIt) {
  FakeWalk walk;
  NativeFolderSearch search;
  search.runner = walk.runner();
  native_request_folder_search(search, key_for("/a", "x"));
  poll_until_reported(search, key_for("/a", "x"));
  native_request_folder_search(search, key_for("/a", "x"));
  // The same key with results at hand starts no job, so the run count stays at 1.
  EXPECT_FALSE(search.job);
  EXPECT_EQ(walk.runs, 1);

  native_drop_folder_search_results(search);
  native_request_folder_search(search, key_for("/a", "x"));
  ASSERT_TRUE(search.job);
  EXPECT_NE(native_folder_search_shown(search, "/a"), nullptr);  // still shown meanwhile
  NativeFolderSearchPoll again = poll_until_reported(search, key_for("/a", "x"));
  // The second walk finds the same name, yet it counts as a change of results. It is no first
  // outcome, because this key has reported before.
  EXPECT_TRUE(again.results_changed);
  EXPECT_FALSE(again.first_outcome);
  EXPECT_EQ(walk.runs, 2);
}

TEST(NativeFolderSearchJob, ErrorsAreResultsAndAnUnwantedWalkIsCancelled) {
  FakeWalk walk;
  NativeFolderSearch search;
  search.runner = walk.runner();
  native_request_folder_search(search, key_for("/a", "bad"));
  poll_until_reported(search, key_for("/a", "bad"));
  const auto* shown = native_folder_search_shown(search, "/a");
  ASSERT_NE(shown, nullptr);
  // The pointer and the result say different things: null means nothing to show for the folder, a
  // non-null failed result means the walk ended in an error.
  ASSERT_FALSE(*shown);
  EXPECT_EQ(shown->error().kind(), ErrorKind::NotFound);

  walk.hold = true;
  native_request_folder_search(search, key_for("/a", "y"));
  ASSERT_TRUE(eventually([&] { return walk.runs == 2; }));
  // The poll lets go of the job at once, while the walk notices the cancel only at its next 10 ms
  // check, hence the wait below.
  native_poll_folder_search(search, std::nullopt, {});  // the query was cleared
  EXPECT_FALSE(search.job);
  EXPECT_TRUE(eventually([&] { return walk.cancels_seen == 1; }));
}

TEST(NativeFolderSearchJob, TheRealWalkRunsOnTheJob) {
  quillmere::testing::TempFolder temp;
  temp.file("deep/er/match.txt");
  NativeFolderSearch search;
  // No runner is set here, so the default one searches the disk and has to find the file two
  // folders down.
  native_request_folder_search(search, key_for(temp.path().string(), "match"));
  poll_until_reported(search, key_for(temp.path().string(), "match"));
  const auto* shown = native_folder_search_shown(search, temp.path());
  ASSERT_TRUE(shown && *shown);
  EXPECT_EQ(names_of(shown->value()), Names{"match.txt"});
}

}  // namespace
}  // namespace quillmere::native
