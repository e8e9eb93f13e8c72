#pragma once
// A mount's top folder (a volume's mount point, a share of a server) is a
// connection, not an item: nothing moves, trashes, deletes, renames or
// replaces it, whoever asks. Items inside it are items as anywhere.

#include <filesystem>
#include <optional>
#include <span>

#include "io_error.h"

namespace quillmere {

// InvalidInput "“PATH” is a connected volume or server, not an item: eject
// or disconnect it instead".
IoError mount_root_refusal(const std::filesystem::path& path);

// The first of `paths` that is a mount's top folder (platform::is_mount_root).
// A path whose status cannot be read is none: the caller's own checks report it.
std::optional<std::filesystem::path> first_mount_root(std::span<const std::filesystem::path> paths);

// That path's refusal, else success.
Status refuse_mount_roots(std::span<const std::filesystem::path> paths);
Status refuse_mount_root(const std::filesystem::path& path);

}  // namespace quillmere
