#pragma once
// How large a mounted volume is and how much of it is free (statfs on macOS,
// statvfs here), with its file-system type from the mount table, read
// without ever holding the window.
//
// A statvfs of a network mount that stopped answering can wait for minutes,
// so the window never calls it itself. VolumeSpaceService keeps, for each
// volume (the mount that holds the asked path), the last value it read, and
// reads the volume again on a helper thread when that value is missing or
// old, one read at a time per volume. `read` answers at once; `wait_for` and
// `query` wait a bounded time. A read under way for longer than the time
// limit is reported as timed out, the last value stays, and no further read
// of that volume starts until the stuck one returns.
//
//   VolumeSpaceService& volumes = shared_volume_space_service();
//   auto reading = volumes.read("/media/ann/USB");          // a frame: never waits
//   if (reading.space) draw(*reading.space); else draw_unavailable();
//   auto space = volumes.query("/media/ann/USB/photos", 250ms);  // a dialog: waits at most 250 ms

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mount_table.h"
#include "platform/system_result.h"

namespace quillmere::platform {

struct VolumeSpace {
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;                   // blocks not in use (f_bfree)
  std::uint64_t available_bytes = 0;              // what an ordinary user may still write (f_bavail)
  std::optional<std::string> file_system_type{};  // from the mount table, where it names the volume
  bool operator==(const VolumeSpace&) const = default;
};

// The figures of a statvfs record: each count times the block size, at most
// the largest 64-bit value; free and available blocks count at most the
// total. None for a block size of 0, which tells nothing of the volume.
std::optional<VolumeSpace> volume_space_from_blocks(std::uint64_t block_size, std::uint64_t total_blocks,
                                                    std::uint64_t free_blocks, std::uint64_t available_blocks);

// statvfs of the path (f_frsize, else f_bsize), without a type; blocks for as
// long as the volume does. Fails with the errno, path_has_zero_byte, or EIO
// for a block size of 0.
SysResult<VolumeSpace> read_volume_space(const std::filesystem::path& path);

// The mount whose mount point is the longest component-wise prefix of the
// path (lexically; links are not resolved; of two lines for one mount point
// the later, mounted over the earlier), or none.
std::optional<MountRecord> mount_containing(const std::vector<MountRecord>& mounts, const std::filesystem::path& path);

using VolumeSpaceProvider = std::function<SysResult<VolumeSpace>(const std::filesystem::path&)>;
using MountTableProvider = std::function<std::vector<MountRecord>()>;

enum class VolumeSpaceState : std::uint8_t {
  Pending,      // the first read is under way
  Known,        // `space` is what the volume last reported
  Unavailable,  // the last read failed (unmounted, no permission): `error` holds its errno
  TimedOut,     // a read has been under way for longer than the time limit, or than the wait
};

struct VolumeSpaceReading {
  VolumeSpaceState state = VolumeSpaceState::Pending;
  // The last value read; kept while a later read is under way or stuck,
  // cleared by a read that failed.
  std::optional<VolumeSpace> space{};
  int error = 0;
  bool operator==(const VolumeSpaceReading&) const = default;
};

struct VolumeSpaceOptions {
  // Reads one volume, given its mount point (the path itself when no mount
  // holds it).
  VolumeSpaceProvider read = read_volume_space;
  MountTableProvider mounts = watched_current_mounts;
  std::chrono::milliseconds time_limit{1500};
  std::chrono::milliseconds refresh_interval{5000};
  // Runs on the helper thread after each read that finished (a repaint
  // request); never after the service is gone.
  std::function<void()> on_change{};
};

class VolumeSpaceService {
 public:
  using Clock = std::chrono::steady_clock;

  explicit VolumeSpaceService(VolumeSpaceOptions options = {});
  // Never waits for a read under way; its thread ends on its own.
  ~VolumeSpaceService();
  VolumeSpaceService(const VolumeSpaceService&) = delete;
  VolumeSpaceService& operator=(const VolumeSpaceService&) = delete;

  // Replaces the callback of each finished read.
  void set_on_change(std::function<void()> on_change);

  // Never blocks. Starts a read of the volume holding `path` when none is
  // under way and its last value is missing or older than the refresh
  // interval.
  VolumeSpaceReading read(const std::filesystem::path& path) { return read(path, Clock::now()); }
  VolumeSpaceReading read(const std::filesystem::path& path, Clock::time_point now);

  // As `read`, then waits at most `wait` (the time limit when not given) for
  // the read under way to end; one still under way is reported as timed out.
  // For work off the interface thread and for a dialog that opens.
  VolumeSpaceReading wait_for(const std::filesystem::path& path);
  VolumeSpaceReading wait_for(const std::filesystem::path& path, std::chrono::milliseconds wait);

  // `wait_for` as a result: the value when one is known (the last one of a
  // volume that does not answer in time), the errno of a read that failed,
  // else ETIMEDOUT.
  SysResult<VolumeSpace> query(const std::filesystem::path& path, std::chrono::milliseconds wait);

  // The last value of the volume holding `path`, without asking again.
  std::optional<VolumeSpace> last_known(const std::filesystem::path& path) const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// The service of this process, shared by every surface that shows volume
// sizes, so that a hung volume is asked by one helper at a time.
VolumeSpaceService& shared_volume_space_service();

}  // namespace quillmere::platform
