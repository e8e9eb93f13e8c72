#include "platform/volume_space.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/background_job.h"

namespace quillmere::platform {
namespace fs = std::filesystem;

namespace {

// The path's normal components, for a lexical prefix test.
std::vector<std::string_view> components_of(const std::string& path) {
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

bool starts_with_components(const std::vector<std::string_view>& path, const std::vector<std::string_view>& prefix) {
  if (prefix.size() > path.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (path[i] != prefix[i]) return false;
  }
  return true;
}

std::uint64_t times(std::uint64_t count, std::uint64_t size) {
  std::uint64_t result = 0;
  if (__builtin_mul_overflow(count, size, &result)) return UINT64_MAX;
  return result;
}

}  // namespace

SysResult<VolumeCapacity> read_volume_capacity(const fs::path& path) {
  if (has_zero_byte(path)) return sys_fail(path_has_zero_byte);
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return sys_fail(errno);
  const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  VolumeCapacity capacity;
  capacity.total_bytes = times(info.f_blocks, unit);
  capacity.free_bytes = times(info.f_bavail, unit);
  capacity.used_bytes = times(info.f_blocks >= info.f_bfree ? info.f_blocks - info.f_bfree : 0, unit);
  return capacity;
}

std::optional<MountRecord> mount_containing(const std::vector<MountRecord>& mounts, const fs::path& path) {
  if (!path.is_absolute()) return std::nullopt;
  const auto parts = components_of(path.native());
  const MountRecord* best = nullptr;
  std::size_t best_length = 0;
  for (const auto& mount : mounts) {
    const auto prefix = components_of(mount.mount_point.native());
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

struct VolumeSpaceCache::State {
  struct Volume {
    bool asking = false;
    std::uint64_t answers = 0;
    int last_error = 0;
    std::optional<VolumeCapacity> last;
  };
  VolumeCapacityProvider capacity;
  MountTableProvider mounts;
  mutable std::mutex mutex;
  std::condition_variable answered;
  std::map<std::string, Volume> volumes;  // by mount point
};

VolumeSpaceCache::VolumeSpaceCache(VolumeCapacityProvider capacity, MountTableProvider mounts)
    : state_(std::make_shared<State>()) {
  state_->capacity = std::move(capacity);
  state_->mounts = std::move(mounts);
}

namespace {

struct VolumeKey {
  fs::path root;
  std::optional<std::string> type;
};

VolumeKey volume_key(const MountTableProvider& mounts, const fs::path& path) {
  if (auto mount = mount_containing(mounts(), path)) return {mount->mount_point, mount->file_system_type};
  return {path, std::nullopt};
}

}  // namespace

SysResult<VolumeSpace> VolumeSpaceCache::query(const fs::path& path, std::chrono::milliseconds wait) {
  const VolumeKey key = volume_key(state_->mounts, path);
  std::unique_lock lock(state_->mutex);
  State::Volume& volume = state_->volumes[key.root.native()];
  const std::uint64_t seen = volume.answers;
  if (!volume.asking) {
    volume.asking = true;
    spawn_background_job([state = state_, root = key.root] {
      auto answer = state->capacity(root);
      std::lock_guard guard(state->mutex);
      State::Volume& asked = state->volumes[root.native()];
      asked.asking = false;
      ++asked.answers;
      asked.last_error = answer ? 0 : answer.error();
      if (answer) asked.last = *answer;
      state->answered.notify_all();
    });
  }
  state_->answered.wait_for(lock, wait, [&] { return volume.answers != seen; });
  if (volume.answers != seen && volume.last_error != 0) return sys_fail(volume.last_error);
  if (!volume.last) return sys_fail(ETIMEDOUT);
  return VolumeSpace{key.type, *volume.last};
}

std::optional<VolumeSpace> VolumeSpaceCache::last_known(const fs::path& path) const {
  const VolumeKey key = volume_key(state_->mounts, path);
  std::lock_guard lock(state_->mutex);
  auto found = state_->volumes.find(key.root.native());
  if (found == state_->volumes.end() || !found->second.last) return std::nullopt;
  return VolumeSpace{key.type, *found->second.last};
}

VolumeSpaceCache& shared_volume_space_cache() {
  // Never destroyed: helpers of a hung volume may still hold its state.
  static VolumeSpaceCache* cache = new VolumeSpaceCache();
  return *cache;
}

}  // namespace quillmere::platform
