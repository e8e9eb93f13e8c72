/*
 * Answers how much space the volume holding a path has, without making `read` wait for statvfs. A
 * path is first mapped to its mount through the mount table, and the normalised mount point is the
 * key of a slot, so paths on one mount share a value and a read. When the value is missing or old,
 * a background job calls the configured reader, stores the outcome under `mutex`, wakes the
 * waiters and runs the change callback. Jobs hold the shared state themselves, so it stays alive
 * after the service is gone.
 */
#include "platform/volume_space.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/background_job.h"

namespace quillmere::platform {
namespace fs = std::filesystem;

namespace {

// The path's normal components, for a lexical prefix test.
std::vector<std::string_view> components_of(const std::string& path) {
  // The views point into `path`, so that string must outlive them. "/media//a/./b" gives media, a
  // and b; ".." is kept as an ordinary component.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part(path.data() + start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// Whole components are compared, so /media/a holds /media/a/b but not /media/ab. The root has no
// components and is therefore a prefix of every path.
bool starts_with_components(const std::vector<std::string_view>& path, const std::vector<std::string_view>& prefix) {
  if (prefix.size() > path.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (path[i] != prefix[i]) return false;
  }
  return true;
}

std::uint64_t saturating_product(std::uint64_t count, std::uint64_t size) {
  std::uint64_t result = 0;
  // An overflowing product becomes the largest 64-bit value instead of wrapping round to a small
  // size.
  if (__builtin_mul_overflow(count, size, &result)) return UINT64_MAX;
  return result;
}

}  // namespace

std::optional<VolumeSpace> volume_space_from_blocks(std::uint64_t block_size, std::uint64_t total_blocks,
                                                    std::uint64_t free_blocks, std::uint64_t available_blocks) {
  if (block_size == 0) return std::nullopt;
  VolumeSpace space;
  space.total_bytes = saturating_product(total_blocks, block_size);
  // With 4096-byte blocks, a total of 100 and a free count of 120, the count is cut to 100 and
  // both figures are 409600 bytes.
  space.free_bytes = saturating_product(std::min(free_blocks, total_blocks), block_size);
  space.available_bytes = saturating_product(std::min(available_blocks, total_blocks), block_size);
  return space;
}

SysResult<VolumeSpace> read_volume_space(const fs::path& path) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  struct statvfs record {};
  if (::statvfs(path.c_str(), &record) != 0) return sys_fail(errno);
  auto space = volume_space_from_blocks(record.f_frsize != 0 ? record.f_frsize : record.f_bsize, record.f_blocks,
                                        record.f_bfree, record.f_bavail);
  if (!space) return sys_fail(EIO);
  return *space;
}

std::optional<MountRecord> mount_containing(const std::vector<MountRecord>& mounts, const fs::path& path) {
  if (!path.is_absolute()) return std::nullopt;
  const auto parts = components_of(path.native());
  const MountRecord* best = nullptr;
  std::size_t best_length = 0;
  for (const auto& mount : mounts) {
    const auto prefix = components_of(mount.mount_point.native());
    // For /media/a/b and the mounts /, /media/a and /media/a again, the prefix lengths are 0, 2
    // and 2, so the last line is chosen.
    if (!mount.mount_point.is_absolute() || !starts_with_components(parts, prefix)) continue;
    // A later line for the same mount point is mounted over the earlier one.
    if (best == nullptr || prefix.size() >= best_length) {
      best = &mount;
      best_length = prefix.size();
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

namespace {

using Clock = VolumeSpaceService::Clock;

struct Slot {
  std::optional<VolumeSpace> space;  // without the type, which comes from the mount table of each call
  bool has_read = false;
  bool failed = false;
  int error = 0;  // of the failed read
  bool in_flight = false;
  Clock::time_point started{};
  Clock::time_point finished{};
};

// The volume that holds a path: what is read and the slot it fills.
struct Volume {
  fs::path root;
  std::string key;  // one spelling per volume: "/media/a/" and "/media/a" share a slot
  std::optional<std::string> type;
};

Volume volume_of(const MountTableProvider& mounts, const fs::path& path) {
  Volume volume;
  // The table is asked on each call, so a path moves to another slot as soon as the table shows a
  // mount added or removed above it.
  if (auto mount = mount_containing(mounts(), path)) {
    volume.root = mount->mount_point;
    volume.type = mount->file_system_type;
  } else {
    // With no mount found, the path itself is what gets read, in a slot of its own and without a
    // type.
    volume.root = path;
  }
  volume.key = volume.root.lexically_normal().native();
  while (volume.key.size() > 1 && volume.key.back() == '/') volume.key.pop_back();
  return volume;
}

std::optional<VolumeSpace> with_type(std::optional<VolumeSpace> space, const Volume& volume) {
  if (space) space->file_system_type = volume.type;
  return space;
}

}  // namespace

// `mutex` guards the slots and `callback_mutex` guards `on_change`. A job releases the first
// before it takes the second, so a callback may call `read`.
struct VolumeSpaceService::Shared {
  VolumeSpaceOptions options;
  mutable std::mutex mutex;
  std::condition_variable finished;
  std::unordered_map<std::string, Slot> slots;
  // Held while the change callback runs, so none runs once the service is gone.
  std::mutex callback_mutex;
  std::function<void()> on_change;

  VolumeSpaceReading reading_of(const Slot& slot, const Volume& volume, Clock::time_point now) const {
    VolumeSpaceReading reading;
    reading.space = with_type(slot.space, volume);
    // Holds the errno of the last finished read, so it can be non-zero while a retry is under way
    // or timed out.
    reading.error = slot.error;
    if (slot.in_flight && now - slot.started > options.time_limit) {
      reading.state = VolumeSpaceState::TimedOut;
    } else if (!slot.has_read) {
      reading.state = VolumeSpaceState::Pending;
    } else {
      reading.state = slot.failed ? VolumeSpaceState::Unavailable : VolumeSpaceState::Known;
    }
    return reading;
  }
};

namespace {

// Starts a read of the slot's volume when it needs one; `shared->mutex` is held.
template <class SharedState>
void start_read_if_due(const std::shared_ptr<SharedState>& shared, Slot& slot, const Volume& volume,
                       Clock::time_point now) {
  if (slot.in_flight) return;
  // Age counts from the end of the last read, and a failed read counts too, so a broken volume is
  // retried after the refresh interval and not on every call.
  if (slot.has_read && now - slot.finished < shared->options.refresh_interval) return;
  // Set under the mutex before the job exists, so a second caller cannot start another read of the
  // same volume.
  slot.in_flight = true;
  slot.started = now;
  // The key and root are copied because `volume` belongs to the caller and may be gone before the
  // job runs.
  spawn_background_job([shared, key = volume.key, root = volume.root] {
    // No lock is held during the read, which may hang. `options` is not written after the
    // constructor, so the job can use it without the mutex.
    SysResult<VolumeSpace> space = shared->options.read(root);
    {
      std::lock_guard lock(shared->mutex);
      Slot& done = shared->slots[key];
      done.in_flight = false;
      done.has_read = true;
      done.failed = !space.has_value();
      done.error = space ? 0 : space.error();
      done.space = space ? std::optional<VolumeSpace>(*space) : std::nullopt;
      done.finished = Clock::now();
    }
    shared->finished.notify_all();
    std::lock_guard callback_lock(shared->callback_mutex);
    if (shared->on_change) shared->on_change();
  });
}

}  // namespace

VolumeSpaceService::VolumeSpaceService(VolumeSpaceOptions options) : shared_(std::make_shared<Shared>()) {
  // Taken out before `options` is moved as a whole; in the other order the callback would already
  // be gone from it.
  shared_->on_change = std::move(options.on_change);
  shared_->options = std::move(options);
}

VolumeSpaceService::~VolumeSpaceService() { set_on_change(nullptr); }

void VolumeSpaceService::set_on_change(std::function<void()> on_change) {
  // Waits for a running callback to end, so the old one does not run after this returns. A
  // callback must not call this itself, as it would wait for its own lock.
  std::lock_guard callback_lock(shared_->callback_mutex);
  shared_->on_change = std::move(on_change);
}

VolumeSpaceReading VolumeSpaceService::read(const fs::path& path, Clock::time_point now) {
  // The mount table is fetched before the mutex is taken, so a slow table does not hold up other
  // callers or a finishing job.
  const Volume volume = volume_of(shared_->options.mounts, path);
  std::lock_guard lock(shared_->mutex);
  Slot& slot = shared_->slots[volume.key];
  start_read_if_due(shared_, slot, volume, now);
  return shared_->reading_of(slot, volume, now);
}

VolumeSpaceReading VolumeSpaceService::wait_for(const fs::path& path) {
  return wait_for(path, shared_->options.time_limit);
}

VolumeSpaceReading VolumeSpaceService::wait_for(const fs::path& path, std::chrono::milliseconds wait) {
  const Volume volume = volume_of(shared_->options.mounts, path);
  const Clock::time_point start = Clock::now();
  std::unique_lock lock(shared_->mutex);
  // The map's nodes stay put while other slots are added.
  Slot& slot = shared_->slots[volume.key];
  start_read_if_due(shared_, slot, volume, start);
  // The job writes to this same slot and then notifies, so the predicate sees the flag clear. If
  // the value was fresh, no read is in flight and the wait ends at once.
  shared_->finished.wait_until(lock, start + wait, [&] { return !slot.in_flight; });
  VolumeSpaceReading reading = shared_->reading_of(slot, volume, Clock::now());
  // After a wait of 250 ms against a limit of 1500 ms, reading_of would still say Pending or
  // Known, so the state is set here.
  if (slot.in_flight) reading.state = VolumeSpaceState::TimedOut;
  return reading;
}

SysResult<VolumeSpace> VolumeSpaceService::query(const fs::path& path, std::chrono::milliseconds wait) {
  VolumeSpaceReading reading = wait_for(path, wait);
  // A value wins over the state, so a hung volume with older figures still succeeds. A failed read
  // has cleared the value and goes on to the errno below.
  if (reading.space) return std::move(*reading.space);
  if (reading.state == VolumeSpaceState::Unavailable) return sys_fail(reading.error);
  return sys_fail(ETIMEDOUT);
}

std::optional<VolumeSpace> VolumeSpaceService::last_known(const fs::path& path) const {
  const Volume volume = volume_of(shared_->options.mounts, path);
  std::lock_guard lock(shared_->mutex);
  // Uses find and not [], so asking about a volume that was never read adds no empty slot.
  auto found = shared_->slots.find(volume.key);
  if (found == shared_->slots.end()) return std::nullopt;
  return with_type(found->second.space, volume);
}

VolumeSpaceService& shared_volume_space_service() {
  // Never destroyed: helpers of a hung volume may still hold its state.
  static VolumeSpaceService* service = new VolumeSpaceService();
  return *service;
}

}  // namespace quillmere::platform
