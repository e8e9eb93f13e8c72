/*
 * Watches real temporary folders and checks which events reach the handler, then feeds hand-built
 * inotify records to the decoder. In the live tests the handler appends each event to a shared
 * Recorder under its mutex, while the test thread waits on the condition variable until the wanted
 * event is in the list. Events are never cleared, so a wait also succeeds for one that came
 * earlier. The watch has to be started before the changes it should report.
 */
#include "platform/folder_watch.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "core/support/temp_folder.h"

namespace quillmere::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Collects what the watch reports; the handler copies share it.
struct Recorder {
  // Guards events and handler_destroyed. Tests that read either one directly take this lock first.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<FolderWatchEvent> events;
  bool handler_destroyed = false;

  // The predicate runs with the mutex held, so it may read events but must not lock again. It is
  // tested before the first sleep, so an event already recorded returns at once; false means the
  // timeout passed without it.
  bool wait_for(const std::function<bool(const std::vector<FolderWatchEvent>&)>& done,
                std::chrono::milliseconds timeout = 5s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return done(events); });
  }
  // A watch that ends by itself may drop its handler some time after its last event was recorded,
  // so the flag has to be waited for.
  bool wait_until_handler_destroyed() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return handler_destroyed; });
  }
  bool saw(const FolderWatchEvent& wanted) {
    return wait_for([&](const auto& all) { return std::ranges::find(all, wanted) != all.end(); });
  }
};

// Marks the recorder when the last copy of the handler goes away.
struct DestructionSignal {
  explicit DestructionSignal(std::shared_ptr<Recorder> recorder) : recorder(std::move(recorder)) {}
  // A copy would run the destructor a second time and set the flag while the handler was still
  // alive.
  DestructionSignal(const DestructionSignal&) = delete;
  std::shared_ptr<Recorder> recorder;
  // The lock guard is local to the body and the recorder member goes after it, so the mutex still
  // exists when it is unlocked.
  ~DestructionSignal() {
    std::lock_guard lock(recorder->mutex);
    recorder->handler_destroyed = true;
    recorder->changed.notify_all();
  }
};

FolderWatchHandler recording_handler(const std::shared_ptr<Recorder>& recorder) {
  // Copies of the lambda share this one signal, so the flag is set when the last copy goes and not
  // at each copy.
  auto signal = std::make_shared<DestructionSignal>(recorder);
  return [recorder, signal](FolderWatchEvent event) {
    std::lock_guard lock(recorder->mutex);
    recorder->events.push_back(std::move(event));
    recorder->changed.notify_all();
  };
}

FolderWatchEvent changed(const fs::path& path) { return {path, FolderWatchEventKind::Changed}; }

TEST(FolderWatch, ReportsCreateRenameAndDeleteOfDirectChildren) {
  testing::TempFolder temp;
  auto recorder = std::make_shared<Recorder>();
  auto watch = FolderWatch::start(temp.path(), recording_handler(recorder));
  ASSERT_TRUE(watch.has_value()) << std::strerror(watch.error());

  temp.file("a.txt", "hello");
  EXPECT_TRUE(recorder->saw(changed(temp / "a.txt")));

  fs::rename(temp / "a.txt", temp / "b.txt");
  EXPECT_TRUE(recorder->saw(changed(temp / "b.txt")));

  fs::create_directory(temp / "sub");
  EXPECT_TRUE(recorder->saw(changed(temp / "sub")));

  fs::remove(temp / "b.txt");
  // The rename's old name, the new name and the removal all arrive in order.
  ASSERT_TRUE(recorder->wait_for([&](const auto& all) {
    // One b.txt event is already there from the rename. Changed does not tell a creation from a
    // removal, so the second one is what shows that the removal arrived.
    return std::ranges::count(all, changed(temp / "b.txt")) >= 2 &&
           std::ranges::find(all, changed(temp / "a.txt")) != all.end();
  }));
  // The watch is still running, and a push_back could invalidate the iterators compared below.
  std::lock_guard lock(recorder->mutex);
  const auto first_a = std::ranges::find(recorder->events, changed(temp / "a.txt"));
  const auto first_b = std::ranges::find(recorder->events, changed(temp / "b.txt"));
  EXPECT_LT(first_a, first_b);
}

TEST(FolderWatch, ChangesDeeperInsideASubfolderAreNotReported) {
  testing::TempFolder temp;
  temp.folder("sub/deeper");
  auto recorder = std::make_shared<Recorder>();
  auto watch = FolderWatch::start(temp.path(), recording_handler(recorder));
  ASSERT_TRUE(watch.has_value());

  temp.file("sub/deeper/x.txt", "x");
  temp.file("sub/y.txt", "y");
  // Written last: inotify keeps the order of events, so once the marker is seen, a report about
  // the two deeper files would already be in the list.
  temp.file("marker.txt");
  ASSERT_TRUE(recorder->saw(changed(temp / "marker.txt")));
  std::lock_guard lock(recorder->mutex);
  for (const auto& event : recorder->events) {
    EXPECT_NE(event.path, temp / "sub/deeper/x.txt");
    EXPECT_NE(event.path, temp / "sub/y.txt");
  }
}

TEST(FolderWatch, AQueueOverflowBecomesOneRescanOfTheFolder) {
  testing::TempFolder temp;
  // Sizes the flood of files below; this value stands if the system's limit cannot be opened. With
  // 16384 the loop writes 16384 / 2 + 500 = 8692 files, which at two events each makes 17384, 1000
  // more than the queue holds.
  std::size_t queue_limit = 16384;
  if (std::ifstream limit("/proc/sys/fs/inotify/max_queued_events"); limit) limit >> queue_limit;

  // The first event holds the watch's thread, so the kernel queue fills up.
  auto recorder = std::make_shared<Recorder>();
  // The handler refers to the gate's three variables, so they are declared before the watch and
  // outlive it.
  std::mutex gate_mutex;
  std::condition_variable gate_changed;
  bool gate_open = false;
  auto record = recording_handler(recorder);
  auto watch = FolderWatch::start(temp.path(), [&, record](FolderWatchEvent event) {
    // Recorded before blocking, or the test could not see "first" while the gate is shut.
    record(std::move(event));
    std::unique_lock lock(gate_mutex);
    gate_changed.wait(lock, [&] { return gate_open; });
  });
  ASSERT_TRUE(watch.has_value());

  temp.file("first");
  // Seeing "first" shows that the handler has been entered and will stop at the gate, so the flood
  // is not drained as it is written.
  ASSERT_TRUE(recorder->saw(changed(temp / "first")));
  // Every file gives a create and a close-after-write event.
  // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
  for (std::size_t i = 0; i < queue_limit / 2 + 500; ++i) temp.file(std::string("f").append(std::to_string(i)));
  {
    std::lock_guard lock(gate_mutex);
    gate_open = true;
  }
  gate_changed.notify_all();

  EXPECT_TRUE(recorder->saw({temp.path(), FolderWatchEventKind::Rescan}));
  EXPECT_TRUE((*watch)->running());
  // The watch goes on after the overflow.
  temp.file("after");
  EXPECT_TRUE(recorder->saw(changed(temp / "after")));
}

TEST(FolderWatch, TheWatchedFolderGoingAwayEndsTheWatch) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&, const fs::path&)> remove;
  };
  const Case cases[] = {
      {"deleted", [](const fs::path& folder, const fs::path&) { fs::remove_all(folder); }},
      {"moved", [](const fs::path& folder, const fs::path& parent) { fs::rename(folder, parent / "elsewhere"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder temp;
    // The watched folder is a child of the temporary one, so it can be deleted or moved while its
    // parent stays.
    const fs::path folder = temp.folder("watched");
    temp.file("watched/inside.txt");
    auto recorder = std::make_shared<Recorder>();
    auto watch = FolderWatch::start(folder, recording_handler(recorder));
    ASSERT_TRUE(watch.has_value());

    c.remove(folder, temp.path());
    EXPECT_TRUE(recorder->saw({folder, FolderWatchEventKind::FolderGone}));
    // Once the handler is gone nothing more can be recorded, which makes the count of FolderGone
    // events below final.
    EXPECT_TRUE(recorder->wait_until_handler_destroyed());
    EXPECT_FALSE((*watch)->running());
    std::lock_guard lock(recorder->mutex);
    EXPECT_EQ(std::ranges::count(recorder->events, FolderWatchEventKind::FolderGone, &FolderWatchEvent::kind), 1);
  }
}

TEST(FolderWatch, StoppingTheWatchReleasesTheHandler) {
  testing::TempFolder temp;
  auto recorder = std::make_shared<Recorder>();
  auto watch = FolderWatch::start(temp.path(), recording_handler(recorder));
  ASSERT_TRUE(watch.has_value());
  {
    // The lock has to be released before the reset: the handler's destructor takes the same mutex.
    std::lock_guard lock(recorder->mutex);
    EXPECT_FALSE(recorder->handler_destroyed);
  }
  // No wait follows, so the handler must already be destroyed when the reset returns.
  watch->reset();
  std::lock_guard lock(recorder->mutex);
  EXPECT_TRUE(recorder->handler_destroyed);
}

TEST(FolderWatch, AFolderThatCannotBeWatchedGivesItsErrno) {
  testing::TempFolder temp;
  temp.file("plain.txt");
  auto missing = FolderWatch::start(temp / "missing", [](FolderWatchEvent) {});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), ENOENT);
  // inotify itself can watch a plain file, so this checks that the watch refuses one.
  auto file = FolderWatch::start(temp / "plain.txt", [](FolderWatchEvent) {});
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error(), ENOTDIR);
}

// Raw kernel records, laid out as read() returns them.
void append_record(std::vector<std::byte>& buffer, int wd, std::uint32_t mask, std::string_view name) {
  // Pads the name to a multiple of 16 with room for at least one NUL: 7 characters take 16 bytes,
  // 16 characters take 32. A record without a name has no name bytes at all.
  const std::size_t padded = name.empty() ? 0 : (name.size() / 16 + 1) * 16;
  inotify_event header{};
  header.wd = wd;
  header.mask = mask;
  header.len = static_cast<std::uint32_t>(padded);
  const std::size_t start = buffer.size();
  // The added bytes start as zero, so the name's terminator and padding need no writing.
  buffer.resize(start + sizeof header + padded);
  std::memcpy(buffer.data() + start, &header, sizeof header);
  std::memcpy(buffer.data() + start + sizeof header, name.data(), name.size());
}

TEST(FolderWatchRecords, DecodeInKernelOrder) {
  const fs::path folder = "/w";
  std::vector<std::byte> buffer;
  append_record(buffer, 7, IN_CREATE, "new.txt");
  append_record(buffer, 3, IN_CREATE, "other-watch.txt");  // not ours
  // An overflow belongs to no watch and carries the descriptor -1, so it has to be recognised
  // before records of other descriptors are dropped.
  append_record(buffer, -1, IN_Q_OVERFLOW, "");
  append_record(buffer, 7, IN_ATTRIB | IN_ISDIR, "");  // the folder itself
  append_record(buffer, 7, IN_DELETE_SELF, "");
  // Follows the deletion and must not add a second FolderGone.
  append_record(buffer, 7, IN_IGNORED, "");
  append_record(buffer, 7, IN_CREATE, "late.txt");  // after the end: dropped
  bool gone = false;
  const auto events = folder_watch_events_from_records(buffer, folder, 7, gone);
  const std::vector<FolderWatchEvent> expected = {
      changed("/w/new.txt"),
      {"/w", FolderWatchEventKind::Rescan},
      changed("/w"),
      {"/w", FolderWatchEventKind::FolderGone},
  };
  EXPECT_EQ(events, expected);
  EXPECT_TRUE(gone);

  // A record cut off by the end of the buffer is not read past its end.
  std::vector<std::byte> cut;
  append_record(cut, 7, IN_CREATE, "whole");
  append_record(cut, 7, IN_CREATE, "truncated-name");
  // Each record is 16 bytes of header and 16 of name, so 60 of the 64 bytes remain. The second
  // header promises 16 name bytes where 12 are left, and the record is dropped whole.
  cut.resize(cut.size() - 4);
  gone = false;
  EXPECT_EQ(folder_watch_events_from_records(cut, folder, 7, gone), std::vector{changed("/w/whole")});
  EXPECT_FALSE(gone);
}

}  // namespace
}  // namespace quillmere::platform
