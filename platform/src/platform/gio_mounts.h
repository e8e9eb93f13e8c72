#pragma once
// Network shares that GIO mounted for the desktop (gvfs: SMB, SFTP, WebDAV,
// ...). They are reached through gvfs's FUSE folder rather than the mount
// table, so they are asked of GIO's volume monitor.

#include <vector>

#include "platform/mount_table.h"

namespace quillmere::platform {

// One record per mount that has a local folder and a remote location: the
// folder as mount point, "gvfs" as type and the mount's URI as source
// ("smb://nas/media/"). Empty where GIO has no such mounts. Asks the monitor
// afresh each call (no main loop runs here to keep a monitor current).
std::vector<MountRecord> gio_network_mounts();

}  // namespace quillmere::platform
