#pragma once
// What opening the Properties dialog reads, bounded so that the window never
// waits on a volume that stopped answering: the drive part comes from the
// process's volume space service, and an item on a network mount is read on
// a helper thread. The command that opens the dialog holds the selection and
// the dialog state; this is the part that touches the disk.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "io_error.h"
#include "native/dialogs/properties_summary.h"
#include "native/navigation/location_kind.h"
#include "platform/mount_table.h"
#include "platform/volume_space.h"

namespace quillmere::native {

// How long opening may wait for the volume and for an item on a network mount.
inline constexpr std::chrono::milliseconds native_properties_volume_wait{250};

// Whether Properties shows the item as a drive: on This PC the folder tree's
// root or a listed volume root, on Network a network root.
bool native_properties_item_is_drive(NativeLocationKind location, const std::filesystem::path& item,
                                     const std::filesystem::path& tree_root,
                                     const std::vector<std::filesystem::path>& volume_roots,
                                     const std::vector<std::filesystem::path>& network_roots);

// Whether the mount of the table that holds the path is a network volume
// (native_is_network_volume).
bool native_path_is_on_network_mount(const std::vector<platform::MountRecord>& mounts,
                                     const std::filesystem::path& path);

using NativePropertiesFactsReader = std::function<Result<NativePropertiesItemFacts>(const std::filesystem::path&)>;

struct NativePropertiesOpening {
  platform::VolumeSpaceService* volumes = nullptr;  // the shared service when none
  // The mount table; none reads the current one.
  std::optional<std::vector<platform::MountRecord>> mounts{};
  NativePropertiesFactsReader read_facts = native_properties_item_facts;
  std::chrono::milliseconds wait = native_properties_volume_wait;
};

// The summary of the item. With `drive`, the volume is asked and waited for
// at most the wait; a late volume gives its last answer, none at all (or a
// failed read) leaves the drive part out. An item on a network mount is read on a helper thread
// in the same time: a volume that does not answer fails with TimedOut "the
// volume did not answer in time". Other failures are the item's read error.
Result<NativePropertiesSummary> native_open_properties_summary(const std::filesystem::path& path, bool drive,
                                                               const NativePropertiesOpening& opening);

}  // namespace quillmere::native
