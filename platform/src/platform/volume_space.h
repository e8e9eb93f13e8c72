#pragma once
// How large a volume is and how much of it is free (statfs on macOS, statvfs
// here), with the file-system type from the mount table. A statvfs of a
// network mount that stopped answering can hang for minutes, so the window
// asks through VolumeSpaceCache: the question goes to a helper thread, the
// caller waits a bounded time, and a volume that is slow to answer gives its
// last known answer.
//
//   auto space = shared_volume_space_cache().query("/media/usb", std::chrono::milliseconds(250));
//   if (space) show(space->file_system_type, space->capacity.free_bytes);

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

struct VolumeCapacity {
  std::uint64_t total_bytes = 0;
  std::uint64_t free_bytes = 0;  // what an ordinary user may still write
  std::uint64_t used_bytes = 0;  // blocks in use
  bool operator==(const VolumeCapacity&) const = default;
};

struct VolumeSpace {
  std::optional<std::string> file_system_type;  // from the mount table
  VolumeCapacity capacity;
  bool operator==(const VolumeSpace&) const = default;
};

// statvfs of the volume holding the path; blocks while the volume does.
SysResult<VolumeCapacity> read_volume_capacity(const std::filesystem::path& path);

// The mount whose mount point is the longest component-wise prefix of the
// path (lexically; links are not resolved), or none.
std::optional<MountRecord> mount_containing(const std::vector<MountRecord>& mounts, const std::filesystem::path& path);

using VolumeCapacityProvider = std::function<SysResult<VolumeCapacity>(const std::filesystem::path&)>;
using MountTableProvider = std::function<std::vector<MountRecord>()>;

class VolumeSpaceCache {
 public:
  explicit VolumeSpaceCache(VolumeCapacityProvider capacity = read_volume_capacity,
                            MountTableProvider mounts = current_mounts);

  // The space of the volume that holds `path`, asked on a helper thread and
  // waited for at most `wait`. A fresh answer is given as it is (an errno when
  // the read failed); a volume that does not answer in time gives its last
  // answer, else ETIMEDOUT. While a question to a volume is unanswered no
  // second helper is started for it: later calls wait for the same answer.
  SysResult<VolumeSpace> query(const std::filesystem::path& path, std::chrono::milliseconds wait);

  // The last answer of the volume holding `path`, without asking again.
  std::optional<VolumeSpace> last_known(const std::filesystem::path& path) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// The cache of this process, shared by every window surface that shows
// volume sizes.
VolumeSpaceCache& shared_volume_space_cache();

}  // namespace quillmere::platform
