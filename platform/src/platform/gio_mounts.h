#pragma once
// Network shares that GIO mounted for the desktop (gvfs: SMB, SFTP, WebDAV,
// ...). They are reached through gvfs's FUSE folder rather than the mount
// table, so they are asked of GIO's volume monitor.

#include <vector>

#include "platform/mount_table.h"

namespace quillmere::platform {

// One record per mount that has a local folder and a remote location: the
// folder as mount point, "gvfs" as type and the mount's URI as source
// ("smb://nas/media/"), with the mount's name and its file-system size and
// free space as GIO reports them (none where the backend tells none, or
// tells a size of 0). Empty where GIO has no such mounts. Asks the monitor
// afresh each call (no main loop runs here to keep a monitor current); the
// sizes are a question to each share's backend, so call it off the
// interface thread.
std::vector<MountRecord> gio_network_mounts();

}  // namespace quillmere::platform
