#pragma once
// The network shares that GIO mounted (gvfs: Connect to Server's WebDAV,
// SMB, SFTP, ...). They all sit inside gvfs's one FUSE mount, so the mount
// table does not name them; GIO is asked over D-Bus instead, which takes
// over half a second on first use and as long as D-Bus waits (25 s) when
// gvfsd hangs. So the question runs on a background job and the window
// keeps the last answer. One job at a time; one that outlives the time
// limit is let go (its answer, if it ever comes, goes nowhere), so a hung
// gvfsd never holds up a later read for good.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "native/app_state/instant.h"
#include "platform/background_job.h"
#include "platform/mount_table.h"

namespace quillmere::native {

// How long a read may run before it is let go.
inline constexpr std::chrono::seconds kGioNetworkRootsTimeLimit{10};

using NativeGioMountReader = std::function<std::vector<platform::MountRecord>()>;

// The mounts of `mounts` whose folders are folders now (called on the job: a
// stat of a gvfs folder is itself a question to gvfsd).
std::vector<platform::MountRecord> native_gio_network_mounts_with_folders(
    const std::vector<platform::MountRecord>& mounts);

// The mount table's network roots with the gio roots that are not among
// them, sorted as the Network page lists volumes; nothing is read from disk.
std::vector<std::filesystem::path> native_merge_network_roots(std::vector<std::filesystem::path> mount_table_roots,
                                                              const std::vector<std::filesystem::path>& gio_roots);

struct NativeGioNetworkRoots {
  NativeGioMountReader reader;  // none: nothing is read (platform::gio_network_mounts in the program)
  // The last answer: the mounts with their URIs (which shortcuts to a share
  // are matched against), and their folders.
  std::vector<platform::MountRecord> mounts;
  std::vector<std::filesystem::path> roots;
  std::optional<platform::Receiver<std::vector<platform::MountRecord>>> receiver;
  NativeInstant started{};  // when the running read began
  bool stale = false;       // something changed since the running read began: read again after it

  bool running() const { return receiver.has_value(); }
  // Starts a read unless one runs (one past the time limit is let go first).
  void refresh(NativeInstant now);
  // After a mount or an unmount: a read that began before it answers for the
  // old state, so its answer is dropped and a new read follows it.
  void refresh_after_change(NativeInstant now);
  // Never waits. True when an answer came in that changed `roots`.
  bool poll(NativeInstant now);
  // Forgets a root that was just unmounted, until the next answer.
  void forget(const std::filesystem::path& root);

 private:
  void start(NativeInstant now);
  void let_go_if_overdue(NativeInstant now);
};

}  // namespace quillmere::native
