/*
 * Follows an index search from its key to its results. native_spotlight_search_for starts or
 * replaces the search held in an optional, native_poll_spotlight_search collects what the job
 * reports, and polling without a key drops the search. FakeIndex supplies the runner and counts
 * its calls; its members are atomic because jobs and the test use them from different threads.
 * Clock values are passed in by the tests, so the restart interval is checked without waiting for
 * it, and real sleeps just give the jobs time to answer.
 */
#include "native/app_state/spotlight_search_job.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "app/file_list/file_list_test_entries.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::file_entry;
using testing::names_of;
using Names = std::vector<std::string>;

// Folder and options are fixed, so two keys differ by their query alone.
NativeSpotlightSearchKey key_for(const std::string& query) { return {"/data", query, {}}; }

// A runner whose jobs answer with one entry named after the query, and,
// when told to, wait for their cancel flag first and report that they saw it.
struct FakeIndex {
  // Counted on entry, before any waiting, so a test can tell that a job has reached the runner.
  std::atomic<int> runs = 0;
  std::atomic<int> cancels_seen = 0;
  std::atomic<bool> hold = false;
  std::atomic<bool> fail = false;
  // The returned runner captures this, so the FakeIndex must outlive every job that uses it.
  NativeSpotlightSearchRunner runner() {
    return
        [this](const NativeSpotlightSearchKey& key, const std::atomic<bool>& cancel) -> NativeSpotlightSearchOutcome {
          ++runs;
          if (hold) {
            // Gives up after 500 waits of 10 ms, about 5 s, so a cancel that never comes shows as
            // a missing count and not as a hang.
            for (int i = 0; i < 500 && !cancel; ++i) std::this_thread::sleep_for(10ms);
            if (cancel) ++cancels_seen;
          }
          if (fail) return fail_errno(ENOENT);
          // A cancelled job still returns its entry, such as "late-old" for the query "old", so
          // discarding it is left to the search code.
          return std::vector<FileEntry>{file_entry("late-" + key.query)};
        };
  }
};

// Polls as the frame loop does until the job has reported (at most 5 s).
NativeSpotlightSearchPoll poll_until_reported(std::optional<NativeSpotlightSearch>& search,
                                              const std::optional<NativeSpotlightSearchKey>& wanted,
                                              NativeSearchClock::time_point now) {
  for (int i = 0; i < 500; ++i) {
    // The same now is passed on every round, so the time spent waiting here does not count towards
    // a restart.
    NativeSpotlightSearchPoll poll = native_poll_spotlight_search(search, wanted, now);
    // The poll returned is the last one made; flags set by earlier rounds are not gathered.
    if (!search || !search->job) return poll;
    std::this_thread::sleep_for(10ms);
  }
  ADD_FAILURE() << "the job never reported";
  return {};
}

template <class Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(10ms);
  // Tests the condition once more after the loop, so it should stay true once reached.
  return condition();
}

TEST(NativeSpotlightSearchJob, KeyOnlyForFolderSearchesTheIndexCanAnswer) {
  const NativeFolderOptionsSearchOptions settings{.system_directories = true};
  // The key holds the trimmed query, so spaces around it do not make a different search.
  EXPECT_EQ(native_spotlight_search_key(NativeLocationKind::Folder, "/data", "  report ", settings),
            (NativeSpotlightSearchKey{"/data", "report", settings}));
  EXPECT_FALSE(native_spotlight_search_key(NativeLocationKind::Home, "/data", "report", settings));
  EXPECT_FALSE(native_spotlight_search_key(NativeLocationKind::Folder, "/data", "  ", settings));
  EXPECT_FALSE(native_spotlight_search_key(NativeLocationKind::Folder, "/data", "kind:image", settings));
  EXPECT_FALSE(native_spotlight_search_key(NativeLocationKind::Folder, "/Applications", "x", settings));
  // The trailing slash does not hide the folder, and the rule is not a plain prefix match:
  // /Applications/Other, under the same parent, gets a key.
  EXPECT_FALSE(native_spotlight_search_key(NativeLocationKind::Folder, "/Applications/Utilities/", "x", settings));
  EXPECT_TRUE(native_spotlight_search_key(NativeLocationKind::Folder, "/Applications/Other", "x", settings));
}

TEST(NativeSpotlightSearchJob, ANewQueryReplacesTheJobAndTheOldResultIsNeverSeen) {
  FakeIndex index;
  index.hold = true;
  const auto t0 = NativeSearchClock::time_point{} + 100s;
  std::optional<NativeSpotlightSearch> search;
  native_spotlight_search_for(search, key_for("old"), t0, index.runner());
  // The old job has to be inside the runner before it is replaced, or there would be no running
  // job to cancel.
  ASSERT_TRUE(eventually([&] { return index.runs == 1; }));

  index.hold = false;
  native_spotlight_search_for(search, key_for("new"), t0 + 10ms, index.runner());
  EXPECT_TRUE(eventually([&] { return index.cancels_seen == 1; }));  // the old job was told to stop

  const NativeSpotlightSearchPoll poll = poll_until_reported(search, key_for("new"), t0 + 20ms);
  EXPECT_TRUE(poll.first_outcome);
  EXPECT_TRUE(poll.results_changed);
  ASSERT_TRUE(search && search->results);
  // One hit named after the new query shows that "late-old" was neither shown nor merged in.
  EXPECT_EQ(names_of(*search->results), Names{"late-new"});
  // Asking again for the same key starts nothing.
  native_spotlight_search_for(search, key_for("new"), t0 + 30ms, index.runner());
  EXPECT_FALSE(search->job);
}

TEST(NativeSpotlightSearchJob, ClearingTheQueryCancelsTheRunningJob) {
  FakeIndex index;
  index.hold = true;
  std::optional<NativeSpotlightSearch> search;
  native_spotlight_search_for(search, key_for("x"), {}, index.runner());
  ASSERT_TRUE(eventually([&] { return index.runs == 1; }));
  const NativeSpotlightSearchPoll running = native_poll_spotlight_search(search, key_for("x"), {});
  // While a job runs, the next frame is asked for one poll interval after the time passed in, here
  // the clock's zero.
  EXPECT_EQ(running.repaint_at, NativeSearchClock::time_point{} + native_search_poll_interval);
  const NativeSpotlightSearchPoll poll = native_poll_spotlight_search(search, std::nullopt, {});
  EXPECT_TRUE(poll.dropped);
  EXPECT_FALSE(search);
  // The count is raised on the job's thread, so it is waited for, even though the search itself is
  // already gone.
  EXPECT_TRUE(eventually([&] { return index.cancels_seen == 1; }));
}

TEST(NativeSpotlightSearchJob, ARestartWaitsOneSecondAfterThePreviousStart) {
  FakeIndex index;
  const auto t0 = NativeSearchClock::time_point{} + 100s;
  std::optional<NativeSpotlightSearch> search;
  native_spotlight_search_for(search, key_for("x"), t0, index.runner());
  poll_until_reported(search, key_for("x"), t0 + 100ms);
  ASSERT_EQ(index.runs, 1);

  // A rename in the folder, 200 ms after the start.
  native_request_spotlight_search_restart(search);
  // The request alone starts nothing; a poll does once the interval since the last start is over.
  // At 300 ms it gives t0 plus the interval as the time to come back.
  NativeSpotlightSearchPoll early = native_poll_spotlight_search(search, key_for("x"), t0 + 300ms);
  EXPECT_FALSE(search->job);
  EXPECT_EQ(early.repaint_at, t0 + native_spotlight_restart_interval);
  early = native_poll_spotlight_search(search, key_for("x"), t0 + 999ms);
  EXPECT_FALSE(search->job);

  // The limit is inclusive: 999 ms is too early and exactly 1000 ms starts the job.
  NativeSpotlightSearchPoll due = native_poll_spotlight_search(search, key_for("x"), t0 + 1000ms);
  ASSERT_TRUE(search->job);
  EXPECT_FALSE(search->restart_pending);
  // The start time moves along, so the next restart is spaced from this one.
  EXPECT_EQ(search->started, t0 + 1000ms);
  EXPECT_EQ(due.repaint_at, t0 + 1000ms + native_search_poll_interval);
  // The old hits stay on show until the new ones arrive; the new outcome is not a first one.
  EXPECT_TRUE(search->results);
  const NativeSpotlightSearchPoll again = poll_until_reported(search, key_for("x"), t0 + 1100ms);
  EXPECT_FALSE(again.first_outcome);
  // Two runs in all: neither early poll started a job.
  EXPECT_EQ(index.runs, 2);
}

TEST(NativeSpotlightSearchJob, AnUnavailableIndexCountsAsNoHits) {
  FakeIndex index;
  index.fail = true;
  std::optional<NativeSpotlightSearch> search;
  native_spotlight_search_for(search, key_for("x"), {}, index.runner());
  const NativeSpotlightSearchPoll first = poll_until_reported(search, key_for("x"), {});
  EXPECT_TRUE(first.first_outcome);
  // The error becomes an empty list, which differs from having no results yet.
  ASSERT_TRUE(search->results);
  EXPECT_TRUE(search->results->empty());

  // Hits held before an error stay.
  index.fail = false;
  // Calling start_job directly skips the restart request, so the test need not poll its way
  // through the interval.
  search->start_job(NativeSearchClock::time_point{} + 2s);
  poll_until_reported(search, key_for("x"), NativeSearchClock::time_point{} + 2s);
  index.fail = true;
  search->start_job(NativeSearchClock::time_point{} + 4s);
  const NativeSpotlightSearchPoll failed =
      poll_until_reported(search, key_for("x"), NativeSearchClock::time_point{} + 4s);
  EXPECT_FALSE(failed.results_changed);
  // The hit from the second job survives the third one's failure.
  EXPECT_EQ(names_of(*search->results), Names{"late-x"});
}

}  // namespace
}  // namespace quillmere::native
