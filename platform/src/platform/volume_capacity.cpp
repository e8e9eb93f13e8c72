/*
 * Keeps the last statvfs figures of each volume in a map of slots and refreshes them in background
 * jobs, so `read` answers from the slot without waiting for the file system. `read` and `wait_for`
 * find the slot by its normalised path, start a job if one is due and turn the slot into a
 * reading. The job stores its result under the same mutex, wakes the waiters and then runs the
 * change callback. Jobs share ownership of the state, so it outlives the service while one is
 * still running.
 */
#include "platform/volume_capacity.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/background_job.h"

namespace quillmere::platform {

SysResult<VolumeSpace> read_volume_space(const std::filesystem::path& path) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  struct statvfs record {};
  if (::statvfs(path.c_str(), &record) != 0) return sys_fail(errno);
  VolumeSpace space;
  // statvfs counts its blocks in f_frsize units; f_bsize stands in when that field is 0.
  space.block_size = record.f_frsize != 0 ? record.f_frsize : record.f_bsize;
  space.total_blocks = record.f_blocks;
  space.available_blocks = record.f_bavail;
  return space;
}

namespace {

struct Slot {
  std::optional<VolumeSpace> space;
  bool has_read = false;
  bool failed = false;
  bool in_flight = false;
  VolumeCapacityService::Clock::time_point started{};
  VolumeCapacityService::Clock::time_point finished{};
};

// One spelling per volume: "/media/a/" and "/media/a" share a slot.
std::string slot_key(const std::filesystem::path& path) {
  // lexically_normal keeps a trailing slash, so the loop strips it; the size check leaves "/"
  // whole.
  std::string key = path.lexically_normal().native();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace

struct VolumeCapacityService::Shared {
  VolumeSpaceProvider provider;
  Limits limits;
  std::mutex mutex;
  std::condition_variable finished;
  std::unordered_map<std::string, Slot> slots;
  // Held while the change callback runs, so none runs once the service is gone.
  std::mutex callback_mutex;
  std::function<void()> on_change;

  VolumeCapacityReading reading_of(const Slot& slot, Clock::time_point now) const {
    VolumeCapacityReading reading;
    reading.space = slot.space;
    // Tested first, so a stuck read hides an earlier Known or Unavailable state while `space`
    // keeps the old value. With the default limit, a read started 1501 ms ago is TimedOut, one
    // started exactly 1500 ms ago is not.
    if (slot.in_flight && now - slot.started > limits.time_limit) {
      reading.state = VolumeCapacityState::TimedOut;
    } else if (!slot.has_read) {
      reading.state = VolumeCapacityState::Pending;
    } else {
      reading.state = slot.failed ? VolumeCapacityState::Unavailable : VolumeCapacityState::Known;
    }
    return reading;
  }
};

namespace {

// Starts a read of the slot's volume when it needs one; `shared->mutex` is held.
template <class SharedState>
void start_read_if_due(const std::shared_ptr<SharedState>& shared, Slot& slot, const std::string& key,
                       const std::filesystem::path& volume, VolumeCapacityService::Clock::time_point now) {
  if (slot.in_flight) return;
  if (slot.has_read && now - slot.finished < shared->limits.refresh_interval) return;
  slot.in_flight = true;
  slot.started = now;
  spawn_background_job([shared, key, volume] {
    // Runs without the mutex, so a hung volume holds up this job but not callers of `read`.
    SysResult<VolumeSpace> space = shared->provider(volume);
    {
      std::lock_guard lock(shared->mutex);
      Slot& done = shared->slots[key];
      done.in_flight = false;
      done.has_read = true;
      done.failed = !space.has_value();
      done.space = space ? std::optional<VolumeSpace>(*space) : std::nullopt;
      done.finished = VolumeCapacityService::Clock::now();
    }
    shared->finished.notify_all();
    // `mutex` is already released here, so the callback may call `read` on the service without a
    // deadlock.
    std::lock_guard callback_lock(shared->callback_mutex);
    if (shared->on_change) shared->on_change();
  });
}

}  // namespace

VolumeCapacityService::VolumeCapacityService(VolumeSpaceProvider provider, Limits limits,
                                             std::function<void()> on_change)
    : shared_(std::make_shared<Shared>()) {
  shared_->provider = std::move(provider);
  shared_->limits = limits;
  shared_->on_change = std::move(on_change);
}

VolumeCapacityService::~VolumeCapacityService() {
  // Waits for a callback that is already running, then clears it; a job that finishes later finds
  // it empty.
  std::lock_guard callback_lock(shared_->callback_mutex);
  shared_->on_change = nullptr;
}

VolumeCapacityReading VolumeCapacityService::read(const std::filesystem::path& volume, Clock::time_point now) {
  const std::string key = slot_key(volume);
  std::lock_guard lock(shared_->mutex);
  Slot& slot = shared_->slots[key];
  start_read_if_due(shared_, slot, key, volume, now);
  return shared_->reading_of(slot, now);
}

VolumeCapacityReading VolumeCapacityService::wait_for(const std::filesystem::path& volume) {
  const std::string key = slot_key(volume);
  const Clock::time_point start = Clock::now();
  std::unique_lock lock(shared_->mutex);
  start_read_if_due(shared_, shared_->slots[key], key, volume, start);
  // A fresh slot has no read in flight, so the predicate holds at once and nothing waits.
  shared_->finished.wait_until(lock, start + shared_->limits.time_limit,
                               [&] { return !shared_->slots[key].in_flight; });
  const Slot& slot = shared_->slots[key];
  VolumeCapacityReading reading = shared_->reading_of(slot, Clock::now());
  if (slot.in_flight) reading.state = VolumeCapacityState::TimedOut;
  return reading;
}

}  // namespace quillmere::platform
