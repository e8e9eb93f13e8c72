#include "platform/folder_set_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<FolderWatchEvent> events;

  FolderWatchHandler handler() {
    return [this](FolderWatchEvent event) {
      const std::lock_guard lock(mutex);
      events.push_back(std::move(event));
      changed.notify_all();
    };
  }
  bool saw(const FolderWatchEvent& wanted) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return std::ranges::find(events, wanted) != events.end(); });
  }
  std::vector<FolderWatchEvent> taken() {
    const std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
};

std::vector<fs::path> sorted(std::vector<fs::path> paths) {
  std::ranges::sort(paths);
  return paths;
}

// One instance watches a set that changes: each folder reports its own path
// when a sub-folder comes, goes or is renamed; files count only for a watch
// of everything; a folder that goes is reported and left; the limit holds.
TEST(FolderSetWatch, WatchesAChangingSetOfFolders) {
  quillmere::testing::TempFolder temp;
  const fs::path a = temp.folder("a"), b = temp.folder("b"), c = temp.folder("c");
  Recorder recorder;
  auto watch = FolderSetWatch::start(FolderSetWatchItems::Folders, 2, recorder.handler());
  ASSERT_TRUE(watch);
  const std::vector<fs::path> wanted{a, b, c, temp / "missing"};
  (*watch)->watch_exactly(wanted);
  EXPECT_EQ(sorted((*watch)->watched()), (std::vector<fs::path>{a, b}));  // the first two

  std::ofstream(a / "file.txt") << "x";  // a file: no news for the tree
  fs::create_directory(b / "sub");
  EXPECT_TRUE(recorder.saw({b, FolderWatchEventKind::Changed}));
  fs::rename(b / "sub", a / "sub");
  EXPECT_TRUE(recorder.saw({a, FolderWatchEventKind::Changed}));
  const std::vector<FolderWatchEvent> seen = recorder.taken();
  EXPECT_TRUE(std::ranges::all_of(seen, [](const FolderWatchEvent& e) { return e.kind == FolderWatchEventKind::Changed; }));

  // b is dropped, c taken in its place; c's removal ends its watch.
  const std::vector<fs::path> now{a, c};
  (*watch)->watch_exactly(now);
  EXPECT_EQ(sorted((*watch)->watched()), now);
  fs::create_directory(b / "unwatched");
  fs::remove_all(c);
  EXPECT_TRUE(recorder.saw({c, FolderWatchEventKind::FolderGone}));
  EXPECT_EQ((*watch)->watched(), std::vector<fs::path>{a});
  for (const FolderWatchEvent& event : recorder.taken()) EXPECT_NE(event.path, b);

  auto everything = FolderSetWatch::start(FolderSetWatchItems::Everything, 8, recorder.handler());
  ASSERT_TRUE(everything);
  const std::vector<fs::path> only_a{a};
  (*everything)->watch_exactly(only_a);
  std::ofstream(a / "other.txt") << "y";
  EXPECT_TRUE(recorder.saw({a, FolderWatchEventKind::Changed}));
}

}  // namespace
}  // namespace quillmere::platform
