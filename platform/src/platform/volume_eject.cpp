/*
 * Ejects a mounted volume by running command-line tools through the given runner. The mount point
 * is looked up in the mount table: a source under /dev/ goes to udisksctl first, and gio handles
 * the rest as well as a udisksctl unmount that did not succeed. Each run is reduced to a ToolRun
 * that keeps a tool that could not start apart from one that ran and refused, because the final
 * answer depends on that difference.
 */
#include "platform/volume_eject.h"

#include <cerrno>
#include <optional>

namespace quillmere::platform {

namespace {

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  // For " busy\n" `first` is 1 and `last` is 4, so four characters are kept.
  return std::string(text.substr(first, last - first + 1));
}

struct ToolRun {
  bool started = false;
  int start_error = 0;
  bool succeeded = false;
  std::string message;
};

ToolRun run_tool(const ProcessRunner& run, std::vector<std::string> arguments) {
  ProcessRequest request;
  // Copied before the arguments are moved away, since the messages below name the tool.
  const std::string tool = arguments.front();
  request.arguments = std::move(arguments);
  request.time_limit = volume_eject_time_limit;
  request.output_limit = 1u << 20;
  ToolRun result;
  SysResult<ProcessOutcome> outcome = run(request);
  if (!outcome) {
    result.start_error = outcome.error();
    return result;
  }
  result.started = true;
  result.succeeded = outcome->succeeded();
  if (!result.succeeded) {
    result.message = trimmed(outcome->standard_error);
    if (result.message.empty()) result.message = trimmed(outcome->standard_output);
    // A timeout overrides whatever the tool printed. Otherwise standard error wins over standard
    // output, and a fixed line covers a silent tool, so a failed run that started has a message.
    if (outcome->timed_out) {
      result.message = tool + " did not finish in time";
    } else if (result.message.empty()) {
      result.message = tool + " could not eject the volume";
    }
  }
  return result;
}

std::optional<MountRecord> mount_at(const std::filesystem::path& mount_point, const std::vector<MountRecord>& mounts) {
  // The last record wins: a later mount over the same point hides earlier ones.
  std::optional<MountRecord> found;
  for (const MountRecord& record : mounts) {
    if (record.mount_point == mount_point) found = record;
  }
  return found;
}

}  // namespace

SysResult<VolumeEjectResult> eject_mounted_volume(const std::filesystem::path& mount_point,
                                                  const std::vector<MountRecord>& mounts, const ProcessRunner& run) {
  if (has_zero_byte(mount_point)) return sys_fail(path_has_zero_byte);
  VolumeEjectResult result;
  std::optional<ToolRun> udisks;
  const std::optional<MountRecord> record = mount_at(mount_point, mounts);
  if (record && record->source.starts_with("/dev/")) {
    udisks = run_tool(run, {"udisksctl", "unmount", "--no-user-interaction", "-b", record->source});
    if (udisks->succeeded) {
      // A drive that cannot be powered off (an internal disk, a loop device)
      // is still ejected once unmounted.
      (void)run_tool(run, {"udisksctl", "power-off", "--no-user-interaction", "-b", record->source});
      result.ejected = true;
      return result;
    }
  }
  const ToolRun gio = run_tool(run, {"gio", "mount", "-e", mount_point.string()});
  if (gio.succeeded) {
    result.ejected = true;
    return result;
  }
  // The first tool that ran and refused says why best.
  if (udisks && udisks->started) {
    result.refusal = udisks->message;
  } else if (gio.started) {
    result.refusal = gio.message;
  } else {
    // The error reported is the one from starting gio, even if udisksctl failed to start for
    // another reason; ENOENT stands in so that the failure does not carry errno 0.
    return sys_fail(gio.start_error != 0 ? gio.start_error : ENOENT);
  }
  return result;
}

}  // namespace quillmere::platform
