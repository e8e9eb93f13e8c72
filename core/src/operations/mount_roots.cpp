/*
 * Picks out the first path that is a mount's top folder and turns it into the error shown to the
 * user.
 */
#include "operations/mount_roots.h"

#include "platform/mount_root.h"
#include "text/utf8.h"

namespace quillmere {

namespace fs = std::filesystem;

IoError mount_root_refusal(const fs::path& path) {
  return IoError::make(ErrorKind::InvalidInput, "“" + lossy_utf8(path.native()) +
                                                    "” is a connected volume or server, not an item: eject or "
                                                    "disconnect it instead");
}

std::optional<fs::path> first_mount_root(std::span<const fs::path> paths) {
  for (const fs::path& path : paths) {
    auto root = platform::is_mount_root(path);
    // The first test is whether the check worked, the second is its answer.
    if (root && *root) return path;
  }
  return std::nullopt;
}

Status refuse_mount_roots(std::span<const fs::path> paths) {
  if (auto root = first_mount_root(paths)) return std::unexpected(mount_root_refusal(*root));
  return {};
}

// Views the one path as a list of one, without copying it.
Status refuse_mount_root(const fs::path& path) { return refuse_mount_roots(std::span(&path, 1)); }

}  // namespace quillmere
