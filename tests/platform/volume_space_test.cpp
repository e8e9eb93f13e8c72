#include "platform/volume_space.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "platform/process_runner.h"

namespace quillmere::platform {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<MountRecord> fixed_mounts() {
  return {{"/", "ext4", "/dev/sda1"},
          {"/media/ann/USB", "vfat", "/dev/sdb1"},
          {"/mnt/share", "nfs4", "server:/export"},
          {"/mnt/share", "cifs", "//host/over"}};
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

// df's own figures for the root volume, in bytes: size, available, used.
TEST(VolumeSpace, CapacityOfTheRootAgreesWithDf) {
  auto df = run_process(ProcessRequest{.arguments = {"df", "-B1", "--output=size,avail,used", "/"}});
  ASSERT_TRUE(df && df->succeeded());
  const std::string& text = df->standard_output;
  std::uint64_t size = 0, avail = 0, used = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + text.find('\n'), "%lu %lu %lu", &size, &avail, &used), 3);
  auto capacity = read_volume_capacity("/");
  ASSERT_TRUE(capacity);
  EXPECT_EQ(capacity->total_bytes, size);
  // The root volume is in use while the test runs: allow a few megabytes.
  EXPECT_NEAR(static_cast<double>(capacity->free_bytes), static_cast<double>(avail), 64e6);
  EXPECT_NEAR(static_cast<double>(capacity->used_bytes), static_cast<double>(used), 64e6);
  EXPECT_EQ(read_volume_capacity("/no/such/folder/here").error(), ENOENT);
}

// A capacity provider that blocks until released, counting its calls.
struct BlockingProvider {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  std::atomic<int> calls = 0;
  VolumeCapacity answer{1000, 250, 750};

  VolumeCapacityProvider provider() {
    return [this](const std::filesystem::path&) -> SysResult<VolumeCapacity> {
      ++calls;
      std::unique_lock lock(mutex);
      changed.wait(lock, [this] { return released; });
      return answer;
    };
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  void block() {
    std::lock_guard lock(mutex);
    released = false;
  }
};

TEST(VolumeSpace, AVolumeThatDoesNotAnswerNeverHoldsTheCallerLong) {
  // The provider outlives the cache's helpers: they may still be waiting.
  static BlockingProvider blocking;
  VolumeSpaceCache cache(blocking.provider(), fixed_mounts);

  const auto start = Clock::now();
  auto first = cache.query("/media/ann/USB/folder", 100ms);
  EXPECT_LT(Clock::now() - start, 1s);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), ETIMEDOUT);
  // A second question while the first is unanswered starts no second helper.
  EXPECT_FALSE(cache.query("/media/ann/USB", 50ms));
  EXPECT_EQ(blocking.calls, 1);

  blocking.release();
  auto answered = cache.query("/media/ann/USB", 2s);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->file_system_type, "vfat");
  EXPECT_EQ(answered->capacity, blocking.answer);

  // The volume stops answering again: its last answer stands in.
  blocking.block();
  auto stale = cache.query("/media/ann/USB", 50ms);
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->capacity.free_bytes, 250u);
  EXPECT_EQ(cache.last_known("/media/ann/USB/x"), stale);
  EXPECT_EQ(cache.last_known("/mnt/share"), std::nullopt);
  blocking.release();
}

TEST(VolumeSpace, AFailedReadIsReportedAndTheRealCacheReadsTheRoot) {
  VolumeSpaceCache failing([](const std::filesystem::path&) -> SysResult<VolumeCapacity> { return sys_fail(EIO); },
                           fixed_mounts);
  EXPECT_EQ(failing.query("/", 2s).error(), EIO);

  auto root = shared_volume_space_cache().query("/", 2s);
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->file_system_type.has_value());
  EXPECT_GT(root->capacity.total_bytes, 0u);
}

}  // namespace
}  // namespace quillmere::platform
