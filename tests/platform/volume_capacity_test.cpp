#include "platform/volume_capacity.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillmere::platform {
namespace {

using namespace std::chrono_literals;
using Clock = VolumeCapacityService::Clock;

// A provider that stands for a hung mount: each read waits until the test
// lets it go, then answers with the current answer. Its state outlives the
// test, as a stuck helper thread may.
class BlockingProvider {
 public:
  VolumeSpaceProvider provider() {
    return [state = state_](const std::filesystem::path&) -> SysResult<VolumeSpace> {
      std::unique_lock lock(state->mutex);
      ++state->calls;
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
    SysResult<VolumeSpace> answer = sys_fail(EIO);
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Reads until the helper thread has answered with a value or a failure.
VolumeCapacityReading read_answered(VolumeCapacityService& service, const std::filesystem::path& path) {
  VolumeCapacityReading reading;
  for (int i = 0; i < 500; ++i) {
    reading = service.read(path);
    if (reading.space || reading.state == VolumeCapacityState::Unavailable) break;
    std::this_thread::sleep_for(10ms);
  }
  return reading;
}

TEST(VolumeCapacity, StatvfsOfARealFolderAndErrors) {
  auto space = read_volume_space("/");
  ASSERT_TRUE(space.has_value());
  EXPECT_GT(space->block_size, 0u);
  EXPECT_GE(space->total_blocks, space->available_blocks);
  EXPECT_EQ(read_volume_space("/no/such/quillmere/volume").error(), ENOENT);
  EXPECT_EQ(read_volume_space(std::string("/tmp\0x", 6)).error(), path_has_zero_byte);
}

TEST(VolumeCapacity, AHungVolumeNeverBlocksAndKeepsItsLastValue) {
  BlockingProvider hung;
  std::atomic<int> changes = 0;
  VolumeCapacityService service(hung.provider(), {.time_limit = 200ms, .refresh_interval = 0ms}, [&] { ++changes; });
  const Clock::time_point start = Clock::now();

  // The first read starts a query and answers at once.
  EXPECT_EQ(service.read("/mnt/share", start).state, VolumeCapacityState::Pending);
  ASSERT_TRUE(hung.wait_for_calls(1));
  // Past the time limit it is reported as timed out, and asking again, from
  // every frame, starts no second query of the stuck volume.
  for (int frame = 0; frame < 20; ++frame) {
    EXPECT_EQ(service.read("/mnt/share/", start + 1s), (VolumeCapacityReading{VolumeCapacityState::TimedOut, {}}));
  }
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(hung.calls(), 1);

  // When the volume answers at last, its value is kept.
  const VolumeSpace space{4096, 1000, 250};
  hung.release(space);
  EXPECT_EQ(read_answered(service, "/mnt/share").space, space);
  for (int i = 0; i < 100 && changes.load() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(changes.load(), 1);

  // A refresh that hangs in turn keeps showing the last value.
  ASSERT_TRUE(hung.wait_for_calls(2));
  const VolumeCapacityReading stuck = service.read("/mnt/share", Clock::now() + 1s);
  EXPECT_EQ(stuck.state, VolumeCapacityState::TimedOut);
  EXPECT_EQ(stuck.space, space);

  // A failing read (the volume went away) clears it.
  hung.release(sys_fail(ENOENT));
  VolumeCapacityReading gone;
  for (int i = 0; i < 500 && gone.state != VolumeCapacityState::Unavailable; ++i) {
    std::this_thread::sleep_for(10ms);
    gone = service.read("/mnt/share");
  }
  EXPECT_EQ(gone, (VolumeCapacityReading{VolumeCapacityState::Unavailable, {}}));
  // Let the refresh that the last read started finish.
  ASSERT_TRUE(hung.wait_for_calls(3));
  hung.release(space);
}

TEST(VolumeCapacity, ValuesAreReusedWithinTheRefreshInterval) {
  std::atomic<int> calls = 0;
  VolumeCapacityService service(
      [&](const std::filesystem::path& path) -> SysResult<VolumeSpace> {
        ++calls;
        return VolumeSpace{512, path.native().size(), 1};
      },
      {.time_limit = 1s, .refresh_interval = 1h});
  EXPECT_EQ(read_answered(service, "/a").space, (VolumeSpace{512, 2, 1}));
  EXPECT_EQ(read_answered(service, "/media/b").space, (VolumeSpace{512, 8, 1}));
  for (int frame = 0; frame < 50; ++frame) EXPECT_EQ(service.read("/a").state, VolumeCapacityState::Known);
  EXPECT_EQ(calls.load(), 2);
}

TEST(VolumeCapacity, WaitingIsBoundedByTheTimeLimit) {
  BlockingProvider hung;
  VolumeCapacityService service(hung.provider(), {.time_limit = 100ms, .refresh_interval = 1h});
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(service.wait_for("/mnt/hung").state, VolumeCapacityState::TimedOut);
  EXPECT_LT(Clock::now() - start, 2s);
  hung.release(VolumeSpace{1, 2, 1});
  EXPECT_EQ(service.wait_for("/mnt/hung").state, VolumeCapacityState::Known);

  VolumeCapacityService quick([](const std::filesystem::path&) -> SysResult<VolumeSpace> {
    return VolumeSpace{1, 9, 3};
  });
  EXPECT_EQ(quick.wait_for("/"), (VolumeCapacityReading{VolumeCapacityState::Known, VolumeSpace{1, 9, 3}}));
}

TEST(VolumeCapacity, TheServiceMayGoWhileAVolumeHangs) {
  BlockingProvider hung;
  std::atomic<int> changes = 0;
  {
    VolumeCapacityService service(hung.provider(), {}, [&] { ++changes; });
    service.read("/mnt/hung");
    ASSERT_TRUE(hung.wait_for_calls(1));
  }
  // The stuck read returns after the service is gone: nothing is called back.
  hung.release(VolumeSpace{1, 1, 1});
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(changes.load(), 0);
}

}  // namespace
}  // namespace quillmere::platform
