#pragma once
// The space of mounted volumes, read without ever blocking the window.
//
// statvfs of a hung network mount can wait for minutes, so the window never
// calls it itself: a VolumeCapacityService answers at once with the last
// value it read for a volume and reads it again on a helper thread (one at a
// time per volume) when the value is missing or old. A read that takes longer
// than the time limit is reported as timed out, the last value stays, and no
// further read of that volume starts until the stuck one returns.
//
//   VolumeCapacityService capacities;            // statvfs, 1.5 s limit, 5 s refresh
//   auto reading = capacities.read("/media/ann/USB");
//   if (reading.space) draw(*reading.space); else draw_unavailable();

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "platform/system_result.h"

namespace quillmere::platform {

// What statvfs reports of a volume's size.
struct VolumeSpace {
  std::uint64_t block_size = 0;        // the fragment size (f_frsize), else f_bsize
  std::uint64_t total_blocks = 0;      // f_blocks
  std::uint64_t available_blocks = 0;  // f_bavail: what an unprivileged user may still use
  bool operator==(const VolumeSpace&) const = default;
};

// statvfs of the path; may block for as long as the volume does. Fails with
// the errno, or path_has_zero_byte.
SysResult<VolumeSpace> read_volume_space(const std::filesystem::path& path);

using VolumeSpaceProvider = std::function<SysResult<VolumeSpace>(const std::filesystem::path&)>;

enum class VolumeCapacityState : std::uint8_t {
  Pending,      // the first read is under way
  Known,        // `space` is what the volume last reported
  Unavailable,  // the last read failed (unmounted, no permission)
  TimedOut,     // a read has been under way for longer than the time limit
};

struct VolumeCapacityReading {
  VolumeCapacityState state = VolumeCapacityState::Pending;
  // The last value read; kept while a later read is under way or stuck.
  std::optional<VolumeSpace> space;
  bool operator==(const VolumeCapacityReading&) const = default;
};

struct VolumeCapacityLimits {
  std::chrono::milliseconds time_limit{1500};
  std::chrono::milliseconds refresh_interval{5000};
};

class VolumeCapacityService {
 public:
  using Clock = std::chrono::steady_clock;
  using Limits = VolumeCapacityLimits;

  // `on_change` runs on the helper thread after each read that finished (a
  // repaint request); never after the service is gone.
  explicit VolumeCapacityService(VolumeSpaceProvider provider = read_volume_space, Limits limits = Limits{},
                                 std::function<void()> on_change = {});
  // Never waits for a read under way; its thread ends on its own.
  ~VolumeCapacityService();
  VolumeCapacityService(const VolumeCapacityService&) = delete;
  VolumeCapacityService& operator=(const VolumeCapacityService&) = delete;

  // Never blocks. Starts a read of the volume when none is under way and the
  // last value is missing or older than the refresh interval.
  VolumeCapacityReading read(const std::filesystem::path& volume) { return read(volume, Clock::now()); }
  VolumeCapacityReading read(const std::filesystem::path& volume, Clock::time_point now);

  // Waits at most the time limit for a value (starting a read when needed),
  // for work that runs off the interface thread.
  VolumeCapacityReading wait_for(const std::filesystem::path& volume);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace quillmere::platform
