/*
 * Keeps the latest network mounts reported by a reader that runs in a background job, so a slow
 * answer never holds up the caller. The refresh calls start a job when none is awaited, and poll
 * must be called repeatedly to take its answer, replace the lists and pass on the share names. A
 * change that arrives during a job marks it stale, which makes poll discard that answer and ask
 * again. Until a new answer is accepted the previous one stays in place.
 */
#include "native/file_list_locations/gio_network_roots.h"

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <utility>

#include "native/formatting_files/share_names.h"
#include "native/navigation/navigation_rules.h"
#include "paths/path_parts.h"

namespace quillmere::native {

namespace fs = std::filesystem;

std::vector<platform::MountRecord> native_gio_network_mounts_with_folders(
    const std::vector<platform::MountRecord>& mounts) {
  std::vector<platform::MountRecord> present;
  for (const platform::MountRecord& mount : mounts) {
    std::error_code error;
    // The error code overload keeps a failing mount from throwing; it simply counts as absent.
    // This check touches the mount itself and may be slow, so start runs it inside the job.
    if (!mount.mount_point.empty() && fs::is_directory(mount.mount_point, error)) present.push_back(mount);
  }
  return present;
}

std::vector<fs::path> native_merge_network_roots(std::vector<fs::path> mount_table_roots,
                                                 const std::vector<fs::path>& gio_roots) {
  // Fixed before anything is appended, so each root is compared with the mount table's own roots.
  // The table [/a, /b] with the roots [/b, /c] gives /a, /b and /c.
  const std::size_t from_table = mount_table_roots.size();
  for (const fs::path& root : gio_roots) {
    // Taken anew in each round, because push_back may move the vector's storage.
    const auto first = mount_table_roots.begin();
    const auto end = first + static_cast<std::ptrdiff_t>(from_table);
    if (std::none_of(first, end, [&](const fs::path& known) { return paths_equal(known, root); })) {
      mount_table_roots.push_back(root);
    }
  }
  return native_sorted_volume_roots(std::move(mount_table_roots));
}

void NativeGioNetworkRoots::refresh(NativeInstant now) {
  // Done first, so that a job that hangs cannot block refreshes for good.
  let_go_if_overdue(now);
  if (!running()) start(now);
}

void NativeGioNetworkRoots::refresh_after_change(NativeInstant now) {
  let_go_if_overdue(now);
  if (running()) {
    // The running job may have read the mounts before the change, so its answer cannot be relied
    // on; poll starts another in its place.
    stale = true;
  } else {
    start(now);
  }
}

bool NativeGioNetworkRoots::poll(NativeInstant now) {
  if (!running()) return false;
  std::optional<std::vector<platform::MountRecord>> answer = receiver->try_receive();
  if (!answer) {
    // A job that ended without an answer, or one past its time: the next
    // refresh starts afresh; the last answer stays.
    if (receiver->status() == platform::ReceiveStatus::Disconnected) receiver.reset();
    let_go_if_overdue(now);
    if (!running() && stale) start(now);
    return false;
  }
  receiver.reset();
  // The outdated answer is dropped unseen, and start clears the mark.
  if (stale) {
    start(now);
    return false;
  }
  std::vector<fs::path> answered_roots;
  for (const platform::MountRecord& mount : *answer) answered_roots.push_back(mount.mount_point);
  const auto names = [](const std::vector<platform::MountRecord>& records) {
    std::vector<std::string> list;
    for (const platform::MountRecord& record : records) list.push_back(record.display_name);
    return list;
  };
  // Compared before the moves below empty the answer. The order counts too: the same roots in
  // another order are reported as a change.
  const bool changed = answered_roots != roots || names(*answer) != names(mounts);
  mounts = std::move(*answer);
  roots = std::move(answered_roots);
  native_set_share_names(mounts);
  return changed;
}

// Both lists must lose the root together, since they describe the same mounts. A later answer that
// still contains it brings it back.
void NativeGioNetworkRoots::forget(const fs::path& root) {
  std::erase_if(roots, [&](const fs::path& known) { return paths_equal(known, root); });
  std::erase_if(mounts, [&](const platform::MountRecord& known) { return paths_equal(known.mount_point, root); });
  native_set_share_names(mounts);
}

void NativeGioNetworkRoots::start(NativeInstant now) {
  stale = false;
  // Without a reader no job is started, and the lists stay as they are.
  if (!reader) return;
  auto [sender, job_receiver] = platform::make_channel<std::vector<platform::MountRecord>>();
  receiver.emplace(std::move(job_receiver));
  started = now;
  // The job holds its own copy of the reader and no pointer to this object, so it may outlive it.
  platform::spawn_background_job(
      [sender = std::move(sender), read = reader] { sender.send(native_gio_network_mounts_with_folders(read())); });
}

void NativeGioNetworkRoots::let_go_if_overdue(NativeInstant now) {
  // This only stops the waiting: the job's thread is not ended, but its late answer no longer
  // reaches poll.
  if (running() && now - started >= kGioNetworkRootsTimeLimit) receiver.reset();
}

}  // namespace quillmere::native
