// The folder tree's background builds, run by a runner that records the work
// and runs it when the test says: never two at once, the newest key waiting.

#include "native/navigation_pane/navigation_tree_jobs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quillmere::native {
namespace {

using Key = NativeNavigationTreeRowsLoadKey;

Key key_for(const char* folder) {
  Key key;
  key.tree_root = "/";
  key.current_folder = folder;
  return key;
}

struct Recorder {
  std::vector<std::function<void()>> started;
  std::vector<std::filesystem::path> built;

  NativeNavigationTreeJobs jobs{[this](const Key& key) -> Result<std::vector<FolderTreeRow>> {
                                  built.push_back(key.current_folder);
                                  if (key.current_folder == "/broken") return fail(ErrorKind::NotFound, "gone");
                                  FolderTreeRow row;
                                  row.label = "row";
                                  return std::vector<FolderTreeRow>{row};
                                },
                                [this](std::function<void()> work) { started.push_back(std::move(work)); }};

  void finish(std::size_t index) { started.at(index)(); }
};

TEST(NavigationTreeJobs, OneBuildAtATimeTheNewestKeyWaiting) {
  Recorder r;
  r.jobs.request(key_for("/a"));
  ASSERT_EQ(r.started.size(), 1u);
  EXPECT_EQ(r.jobs.running(), key_for("/a"));

  // Expanding fast: each newer key replaces the one waiting, none starts.
  r.jobs.request(key_for("/b"));
  r.jobs.request(key_for("/c"));
  r.jobs.request(key_for("/a"));  // what runs already: nothing waits any more
  EXPECT_FALSE(r.jobs.waiting());
  r.jobs.request(key_for("/d"));
  EXPECT_EQ(r.started.size(), 1u);
  EXPECT_EQ(r.jobs.waiting(), key_for("/d"));
  EXPECT_TRUE(r.jobs.take_results().empty());

  // The first build ends: its result comes, and the waiting key starts.
  r.finish(0);
  auto results = r.jobs.take_results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].key, key_for("/a"));
  ASSERT_TRUE(results[0].rows);
  ASSERT_EQ(r.started.size(), 2u);
  EXPECT_EQ(r.jobs.running(), key_for("/d"));
  EXPECT_FALSE(r.jobs.waiting());

  r.finish(1);
  results = r.jobs.take_results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].key, key_for("/d"));
  EXPECT_FALSE(r.jobs.busy());
  EXPECT_EQ(r.built, (std::vector<std::filesystem::path>{"/a", "/d"}));
}

TEST(NavigationTreeJobs, AFailedBuildFreesTheRunnerAndAsksAgainLater) {
  Recorder r;
  r.jobs.request(key_for("/broken"));
  r.finish(0);
  auto results = r.jobs.take_results();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].rows);
  EXPECT_FALSE(r.jobs.busy());
  // The same key may be asked for again: a lasting failure is retried one
  // build at a time.
  r.jobs.request(key_for("/broken"));
  EXPECT_EQ(r.started.size(), 2u);
}

}  // namespace
}  // namespace quillmere::native
