/*
 * Drives eject_mounted_volume() with a scripted process runner, so no real volume is touched. A
 * mount with a block device goes to udisksctl first, to unmount and then power off. If that tool
 * refuses the unmount or cannot start, or the mount is a network share, gio is asked. The result
 * holds either success or a refusal text, and an errno comes back when no tool could start.
 */
#include "platform/volume_eject.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quillmere::platform {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// Records the arguments of each request and lets answer choose the outcome. The runner keeps a
// pointer to this object, which must therefore outlive it. An answer has to be set before the
// first call, and may be replaced between calls.
struct FakeTools {
  Calls calls;
  // By program: the exit status it gives, or an errno when it cannot start.
  std::function<SysResult<ProcessOutcome>(const std::vector<std::string>&)> answer;

  ProcessRunner runner() {
    return [this](const ProcessRequest& request) -> SysResult<ProcessOutcome> {
      calls.push_back(request.arguments);
      // A tool started without a time limit could block the eject for good.
      EXPECT_GT(request.time_limit.count(), 0);
      return answer(request.arguments);
    };
  }
};

ProcessOutcome exited(int status, std::string error = {}) {
  ProcessOutcome outcome;
  outcome.exit_status = status;
  outcome.standard_error = std::move(error);
  return outcome;
}

const std::vector<MountRecord> kMounts = {
    {"/", "ext4", "/dev/nvme0n1p2"},
    {"/media/u/USB STICK", "vfat", "/dev/sdb1"},
    {"/media/u/share", "cifs", "//server/share"},
};

TEST(VolumeEject, ABlockDeviceIsUnmountedThenPoweredOff) {
  FakeTools tools;
  tools.answer = [](const std::vector<std::string>& args) -> SysResult<ProcessOutcome> {
    // A drive that cannot be powered off is still ejected.
    return exited(args[1] == "power-off" ? 1 : 0, "not a removable drive");
  };
  const auto result = eject_mounted_volume("/media/u/USB STICK", kMounts, tools.runner());
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->ejected);
  // The mount point has been turned into its device, /dev/sdb1. The failed power-off does not
  // bring in gio, since the volume is already unmounted.
  EXPECT_EQ(tools.calls, (Calls{{"udisksctl", "unmount", "--no-user-interaction", "-b", "/dev/sdb1"},
                                {"udisksctl", "power-off", "--no-user-interaction", "-b", "/dev/sdb1"}}));
}

TEST(VolumeEject, ARefusalGivesTheToolsOwnMessageAndGioIsTheFallback) {
  FakeTools tools;
  tools.answer = [](const std::vector<std::string>& args) -> SysResult<ProcessOutcome> {
    if (args[0] == "udisksctl") return exited(1, "  Error unmounting /dev/sdb1: target is busy\n");
    return exited(2, "gio: not ejectable");
  };
  const auto busy = eject_mounted_volume("/media/u/USB STICK", kMounts, tools.runner());
  ASSERT_TRUE(busy);
  EXPECT_FALSE(busy->ejected);
  // The message of udisksctl is kept over the later one from gio, with the blanks and line break
  // around it trimmed.
  EXPECT_EQ(busy->refusal, "Error unmounting /dev/sdb1: target is busy");
  EXPECT_EQ(tools.calls.back(), (std::vector<std::string>{"gio", "mount", "-e", "/media/u/USB STICK"}));

  // A share has no block device: gio alone; a silent refusal is named.
  tools.calls.clear();
  tools.answer = [](const std::vector<std::string>&) -> SysResult<ProcessOutcome> { return exited(1); };
  const auto share = eject_mounted_volume("/media/u/share", kMounts, tools.runner());
  ASSERT_TRUE(share);
  EXPECT_FALSE(share->ejected);
  // With nothing on standard error there is no message to pass on, so a fixed text names the tool.
  EXPECT_EQ(share->refusal, "gio could not eject the volume");
  EXPECT_EQ(tools.calls.size(), 1u);
}

TEST(VolumeEject, NoToolInstalledIsAnErrorAndUdisksMissingFallsBackToGio) {
  FakeTools tools;
  tools.answer = [](const std::vector<std::string>&) -> SysResult<ProcessOutcome> { return sys_fail(ENOENT); };
  const auto none = eject_mounted_volume("/media/u/USB STICK", kMounts, tools.runner());
  // A tool that refuses gives a result with a refusal; only when neither can start is the result
  // itself an error.
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), ENOENT);

  tools.answer = [](const std::vector<std::string>& args) -> SysResult<ProcessOutcome> {
    if (args[0] == "udisksctl") return sys_fail(ENOENT);
    return exited(0);
  };
  const auto by_gio = eject_mounted_volume("/media/u/USB STICK", kMounts, tools.runner());
  ASSERT_TRUE(by_gio);
  EXPECT_TRUE(by_gio->ejected);
}

}  // namespace
}  // namespace quillmere::platform
