#pragma once
// Ejecting a mounted volume. A volume on a block device is unmounted and its
// drive powered off through udisks (udisksctl), as a desktop's own eject
// does; anything else, or a volume udisks cannot reach, is ejected through
// GIO (gio mount -e). Each tool is started with an argument list and a time
// limit.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/mount_table.h"
#include "platform/process_runner.h"
#include "platform/system_result.h"

namespace quillmere::platform {

struct VolumeEjectResult {
  bool ejected = false;
  // When not ejected: the refusing tool's own message (trimmed), or a line
  // naming the tool when it said nothing.
  std::string refusal{};
};

using ProcessRunner = std::function<SysResult<ProcessOutcome>(const ProcessRequest&)>;

// How long one tool may take (a drive spinning down takes a while).
inline constexpr std::chrono::seconds volume_eject_time_limit{30};

// Fails with the errno of the start only when no tool could be started at
// all (ENOENT: neither is installed).
SysResult<VolumeEjectResult> eject_mounted_volume(const std::filesystem::path& mount_point,
                                                  const std::vector<MountRecord>& mounts,
                                                  const ProcessRunner& run = run_process);

}  // namespace quillmere::platform
