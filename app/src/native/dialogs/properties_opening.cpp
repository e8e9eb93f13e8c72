/*
 * Gathers what the properties dialog needs before it opens, within a bounded wait for items on
 * network mounts. native_open_properties_summary starts the facts reader on a helper thread for
 * such an item, queries the volume's space meanwhile, then collects the facts by a common
 * deadline. Items elsewhere are read directly on the calling thread. The two predicates decide
 * whether an item is a drive and whether its mount is a network one.
 */
#include "native/dialogs/properties_opening.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "paths/path_parts.h"
#include "platform/background_job.h"

namespace quillmere::native {
namespace fs = std::filesystem;

namespace {

bool contains_path(const std::vector<fs::path>& paths, const fs::path& path) {
  return std::any_of(paths.begin(), paths.end(),
                     [&](const fs::path& candidate) { return paths_equal(candidate, path); });
}

// The item's facts, read on a helper thread and taken when they are ready.
class PendingFacts {
 public:
  // The job holds its own reference to the shared state and owns copies of the reader and path. A
  // reader that outlasts the deadline can therefore still store its result after this object is
  // gone.
  PendingFacts(NativePropertiesFactsReader reader, fs::path path) : shared_(std::make_shared<Shared>()) {
    platform::spawn_background_job([shared = shared_, reader = std::move(reader), path = std::move(path)] {
      auto facts = reader(path);
      std::lock_guard lock(shared->mutex);
      shared->facts.emplace(std::move(facts));
      shared->ready.notify_all();
    });
  }
  // Returns nothing on timeout. The condition is checked even when the deadline has already
  // passed, so facts that are ready are still returned. Call it once: moving the result out leaves
  // the optional engaged, and a second call would hand out a moved-from value.
  std::optional<Result<NativePropertiesItemFacts>> take_by(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(shared_->mutex);
    shared_->ready.wait_until(lock, deadline, [&] { return shared_->facts.has_value(); });
    return std::move(shared_->facts);
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<Result<NativePropertiesItemFacts>> facts;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace

// The tree root counts as a drive only in This PC; in Network only the listed roots do, and in
// other locations nothing does.
bool native_properties_item_is_drive(NativeLocationKind location, const fs::path& item, const fs::path& tree_root,
                                     const std::vector<fs::path>& volume_roots,
                                     const std::vector<fs::path>& network_roots) {
  switch (location) {
    case NativeLocationKind::ThisPc: return paths_equal(item, tree_root) || contains_path(volume_roots, item);
    case NativeLocationKind::Network: return contains_path(network_roots, item);
    default: return false;
  }
}

// A path that no mount record contains is treated as local.
bool native_path_is_on_network_mount(const std::vector<platform::MountRecord>& mounts, const fs::path& path) {
  const auto mount = platform::mount_containing(mounts, path);
  return mount && native_is_network_volume(mount->file_system_type, mount->source);
}

Result<NativePropertiesSummary> native_open_properties_summary(const fs::path& path, bool drive,
                                                               const NativePropertiesOpening& opening) {
  // Fixed before any work begins, so time spent on the volume query is taken from the wait for the
  // facts rather than added to it.
  const auto deadline = std::chrono::steady_clock::now() + opening.wait;
  // A network item is read beside the volume query, so both share the wait.
  std::optional<PendingFacts> pending;
  const bool network =
      native_path_is_on_network_mount(opening.mounts ? *opening.mounts : platform::current_mounts(), path);
  if (network) pending.emplace(opening.read_facts, path);

  std::optional<NativePropertiesDriveSummary> drive_summary;
  if (drive) {
    platform::VolumeSpaceService& volumes =
        opening.volumes ? *opening.volumes : platform::shared_volume_space_service();
    // A query without an answer only leaves out the drive block; the dialog can still open with
    // the item's facts.
    if (auto space = volumes.query(path, opening.wait)) {
      drive_summary =
          native_properties_drive_summary_from_volume_space(*native_volume_space_summary_from_space(*space));
    }
  }

  std::optional<Result<NativePropertiesItemFacts>> facts;
  if (pending) {
    facts = pending->take_by(deadline);
    if (!facts) return fail(ErrorKind::TimedOut, "the volume did not answer in time");
  } else {
    // This read has no time limit: the deadline applies only to the helper thread's result.
    facts = opening.read_facts(path);
  }
  // The outer optional is filled on both branches by now; this tests the inner result, whose error
  // is passed on unchanged.
  if (!*facts) return std::unexpected(facts->error());
  return native_properties_summary_from_facts(std::move(**facts), std::move(drive_summary));
}

}  // namespace quillmere::native
