#include "platform/volume_space.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <mutex>
#include <thread>

#include "platform/process_runner.h"

namespace quillmere::platform {
namespace {

using namespace std::chrono_literals;
using Clock = VolumeSpaceService::Clock;

std::vector<MountRecord> fixed_mounts() {
  return {{"/", "ext4", "/dev/sda1"},
          {"/media/ann/USB", "vfat", "/dev/sdb1"},
          {"/mnt/share", "nfs4", "server:/export"},
          {"/mnt/share", "cifs", "//host/over"}};
}

// No mount holds any path: each path is a volume of its own.
std::vector<MountRecord> no_mounts() { return {}; }

VolumeSpace space_of(std::uint64_t total, std::uint64_t free, std::uint64_t available,
                     std::optional<std::string> type = std::nullopt) {
  return VolumeSpace{total, free, available, std::move(type)};
}

TEST(VolumeSpace, FiguresOfAStatvfsRecord) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const struct {
    std::uint64_t block_size, total, free, available;
    std::optional<VolumeSpace> space;
  } cases[] = {
      {4096, 100, 30, 25, space_of(409600, 122880, 102400)},
      // More free or available than total blocks is cut to the total.
      {512, 10, 60, 50, space_of(5120, 5120, 5120)},
      {1u << 20, max, 3, 2, space_of(max, 3u << 20, 2u << 20)},  // saturates
      {0, 100, 10, 10, std::nullopt},                            // a block size of 0 says nothing
      {4096, 0, 0, 0, space_of(0, 0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(volume_space_from_blocks(c.block_size, c.total, c.free, c.available), c.space) << c.block_size;
  }
}

// df's own figures for the root volume, in bytes: size, available, used.
TEST(VolumeSpace, TheRootAgreesWithDfAndErrorsAreErrnos) {
  auto df = run_process(ProcessRequest{.arguments = {"df", "-B1", "--output=size,avail,used", "/"}});
  ASSERT_TRUE(df && df->succeeded());
  const std::string& text = df->standard_output;
  std::uint64_t size = 0, avail = 0, used = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + text.find('\n'), "%lu %lu %lu", &size, &avail, &used), 3);
  auto space = read_volume_space("/");
  ASSERT_TRUE(space);
  EXPECT_EQ(space->total_bytes, size);
  // The root volume is in use while the test runs: allow a few megabytes.
  EXPECT_NEAR(static_cast<double>(space->available_bytes), static_cast<double>(avail), 64e6);
  EXPECT_NEAR(static_cast<double>(space->total_bytes - space->free_bytes), static_cast<double>(used), 64e6);
  EXPECT_EQ(space->file_system_type, std::nullopt);  // statvfs names no type

  EXPECT_EQ(read_volume_space("/no/such/quillmere/volume").error(), ENOENT);
  EXPECT_EQ(read_volume_space(std::string("/tmp\0x", 6)).error(), path_has_zero_byte);
}

TEST(VolumeSpace, MountOfAPathIsTheLongestComponentPrefix) {
  const struct {
    const char* path;
    std::optional<std::string> type;
  } cases[] = {
      {"/media/ann/USB/photos/a.jpg", "vfat"},
      {"/media/ann/USB", "vfat"},
      {"/media/ann/USB2/x", "ext4"},  // a longer name is not inside the mount
      {"/mnt/share/", "cifs"},        // mounted over the earlier line
      {"/media/ann/./USB//x", "vfat"},
      {"relative/path", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto mount = mount_containing(fixed_mounts(), c.path);
    EXPECT_EQ(mount ? std::optional(mount->file_system_type) : std::nullopt, c.type) << c.path;
  }
}

// A provider that stands for a hung mount: each read waits until the test
// lets it go, then answers with the answer given. Its state outlives the
// test, as a stuck helper thread may.
class BlockingProvider {
 public:
  VolumeSpaceProvider provider() {
    return [state = state_](const std::filesystem::path& root) -> SysResult<VolumeSpace> {
      std::unique_lock lock(state->mutex);
      ++state->calls;
      state->roots.push_back(root);
      state->changed.notify_all();
      state->changed.wait(lock, [&] { return state->released > 0; });
      --state->released;
      return state->answer;
    };
  }
  void release(SysResult<VolumeSpace> answer) {
    std::lock_guard lock(state_->mutex);
    state_->answer = std::move(answer);
    ++state_->released;
    state_->changed.notify_all();
  }
  int calls() {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
  }
  std::vector<std::filesystem::path> roots() {
    std::lock_guard lock(state_->mutex);
    return state_->roots;
  }
  bool wait_for_calls(int count) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, 5s, [&] { return state_->calls >= count; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    int released = 0;
    std::vector<std::filesystem::path> roots;
    SysResult<VolumeSpace> answer = sys_fail(EIO);
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Reads until the helper thread has answered with a value or a failure.
VolumeSpaceReading read_answered(VolumeSpaceService& service, const std::filesystem::path& path) {
  VolumeSpaceReading reading;
  for (int i = 0; i < 500; ++i) {
    reading = service.read(path);
    if (reading.space || reading.state == VolumeSpaceState::Unavailable) break;
    std::this_thread::sleep_for(10ms);
  }
  return reading;
}

TEST(VolumeSpaceService, AHungVolumeNeverBlocksAndKeepsItsLastValue) {
  BlockingProvider hung;
  std::atomic<int> changes = 0;
  VolumeSpaceService service(
      {.read = hung.provider(), .mounts = no_mounts, .time_limit = 200ms, .refresh_interval = 0ms, .on_change = [&] {
         ++changes;
       }});
  const Clock::time_point start = Clock::now();

  // The first read starts a query and answers at once.
  EXPECT_EQ(service.read("/mnt/share", start).state, VolumeSpaceState::Pending);
  ASSERT_TRUE(hung.wait_for_calls(1));
  // Past the time limit it is reported as timed out, and asking again, from
  // every frame, starts no second query of the stuck volume.
  for (int frame = 0; frame < 20; ++frame) {
    EXPECT_EQ(service.read("/mnt/share/", start + 1s), (VolumeSpaceReading{VolumeSpaceState::TimedOut, {}, 0}));
  }
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(hung.calls(), 1);

  // When the volume answers at last, its value is kept.
  const VolumeSpace space = space_of(4096000, 1024000, 1000000);
  hung.release(space);
  EXPECT_EQ(read_answered(service, "/mnt/share").space, space);
  for (int i = 0; i < 100 && changes.load() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(changes.load(), 1);

  // A refresh that hangs in turn keeps showing the last value. The refresh
  // starts from a read, so the frames go on reading until it has.
  for (int i = 0; i < 500 && hung.calls() < 2; ++i) {
    service.read("/mnt/share", Clock::now());
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(hung.wait_for_calls(2));
  const VolumeSpaceReading stuck = service.read("/mnt/share", Clock::now() + 1s);
  EXPECT_EQ(stuck.state, VolumeSpaceState::TimedOut);
  EXPECT_EQ(stuck.space, space);

  // A failing read (the volume went away) clears it.
  hung.release(sys_fail(ENOENT));
  VolumeSpaceReading gone;
  for (int i = 0; i < 500 && gone.state != VolumeSpaceState::Unavailable; ++i) {
    std::this_thread::sleep_for(10ms);
    gone = service.read("/mnt/share");
  }
  EXPECT_EQ(gone, (VolumeSpaceReading{VolumeSpaceState::Unavailable, {}, ENOENT}));
  // Let the refresh that the last read started finish.
  ASSERT_TRUE(hung.wait_for_calls(3));
  hung.release(space);
}

TEST(VolumeSpaceService, ValuesAreReusedWithinTheRefreshInterval) {
  std::atomic<int> calls = 0;
  VolumeSpaceService service({.read = [&](const std::filesystem::path& path) -> SysResult<VolumeSpace> {
                                ++calls;
                                return space_of(path.native().size(), 1, 1);
                              },
                              .mounts = no_mounts,
                              .time_limit = 1s,
                              .refresh_interval = 1h});
  EXPECT_EQ(read_answered(service, "/a").space, space_of(2, 1, 1));
  EXPECT_EQ(read_answered(service, "/media/b").space, space_of(8, 1, 1));
  for (int frame = 0; frame < 50; ++frame) EXPECT_EQ(service.read("/a").state, VolumeSpaceState::Known);
  EXPECT_EQ(calls.load(), 2);
}

TEST(VolumeSpaceService, PathsOfOneMountShareTheirVolumeAndItsType) {
  BlockingProvider blocking;
  VolumeSpaceService service({.read = blocking.provider(), .mounts = fixed_mounts, .refresh_interval = 1h});

  // Nothing known and no answer within the caller's wait.
  const auto start = Clock::now();
  auto first = service.query("/media/ann/USB/folder", 100ms);
  EXPECT_LT(Clock::now() - start, 1s);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), ETIMEDOUT);
  // Another path of the same volume starts no second helper.
  EXPECT_EQ(service.wait_for("/media/ann/USB", 50ms), (VolumeSpaceReading{VolumeSpaceState::TimedOut, {}, 0}));
  EXPECT_EQ(blocking.calls(), 1);
  EXPECT_EQ(blocking.roots(), (std::vector<std::filesystem::path>{"/media/ann/USB"}));  // the mount point is read

  blocking.release(space_of(1000, 250, 200));
  auto answered = service.query("/media/ann/USB", 2s);
  ASSERT_TRUE(answered);
  EXPECT_EQ(*answered, space_of(1000, 250, 200, "vfat"));

  // Once the value is old the volume is read again, and stops answering: its
  // last answer stands in, at once for a frame and after the wait for a
  // dialog.
  EXPECT_EQ(service.read("/media/ann/USB/x", Clock::now() + 2h).space, answered);
  ASSERT_TRUE(blocking.wait_for_calls(2));
  auto stale = service.query("/media/ann/USB", 50ms);
  ASSERT_TRUE(stale);
  EXPECT_EQ(*stale, *answered);
  EXPECT_EQ(service.last_known("/media/ann/USB/x"), stale);
  EXPECT_EQ(service.last_known("/mnt/share"), std::nullopt);
  EXPECT_EQ(blocking.calls(), 2);
  blocking.release(space_of(1000, 250, 200));
}

TEST(VolumeSpaceService, WaitingIsBoundedByTheTimeLimit) {
  BlockingProvider hung;
  VolumeSpaceService service(
      {.read = hung.provider(), .mounts = no_mounts, .time_limit = 100ms, .refresh_interval = 1h});
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(service.wait_for("/mnt/hung").state, VolumeSpaceState::TimedOut);
  EXPECT_LT(Clock::now() - start, 2s);
  hung.release(space_of(2, 1, 1));
  EXPECT_EQ(service.wait_for("/mnt/hung").state, VolumeSpaceState::Known);

  VolumeSpaceService quick(
      {.read = [](const std::filesystem::path&) -> SysResult<VolumeSpace> { return space_of(9, 4, 3); },
       .mounts = no_mounts});
  EXPECT_EQ(quick.wait_for("/"), (VolumeSpaceReading{VolumeSpaceState::Known, space_of(9, 4, 3), 0}));
}

TEST(VolumeSpaceService, AFailedReadIsReportedAndTheSharedServiceReadsTheRoot) {
  VolumeSpaceService failing(
      {.read = [](const std::filesystem::path&) -> SysResult<VolumeSpace> { return sys_fail(EIO); },
       .mounts = fixed_mounts});
  EXPECT_EQ(failing.query("/", 2s).error(), EIO);
  EXPECT_EQ(failing.read("/"), (VolumeSpaceReading{VolumeSpaceState::Unavailable, {}, EIO}));

  auto root = shared_volume_space_service().query("/", 2s);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->file_system_type.has_value());
  EXPECT_GT(root->total_bytes, 0u);
}

TEST(VolumeSpaceService, TheServiceMayGoWhileAVolumeHangs) {
  BlockingProvider hung;
  std::atomic<int> changes = 0;
  std::atomic<int> replaced = 0;
  {
    VolumeSpaceService service({.read = hung.provider(), .mounts = no_mounts, .on_change = [&] { ++replaced; }});
    service.set_on_change([&] { ++changes; });
    service.read("/mnt/quick");
    ASSERT_TRUE(hung.wait_for_calls(1));
    hung.release(space_of(1, 1, 1));
    for (int i = 0; i < 100 && changes.load() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(changes.load(), 1);
    service.read("/mnt/hung");
    ASSERT_TRUE(hung.wait_for_calls(2));
  }
  // The stuck read returns after the service is gone: nothing is called back.
  hung.release(space_of(1, 1, 1));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(changes.load(), 1);
  EXPECT_EQ(replaced.load(), 0);
}

}  // namespace
}  // namespace quillmere::platform
