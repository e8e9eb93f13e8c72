#pragma once
// Moving an item into a desktop trash: its record is made first, which
// reserves a free name against every other program trashing into the same
// folder, then the item is renamed to that name. A failed rename takes the
// record back.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"
#include "trash/trash_folders.h"

namespace quillmere {

// Writes a record naming `original` under the first free name tried for
// `name` (nothing in "files", the record created exclusively), answering
// that name. The item is then moved there by the caller.
Result<std::string> reserve_trash_name(const TrashDirectory& trash, const std::filesystem::path& original,
                                       std::string_view name, bool is_folder);

// Moves `source` into `trash` by one rename, under a free name for its own
// name, with a record naming `original`. Answers the item's new path; the
// cross-device error when `trash` is on another volume.
Result<std::filesystem::path> rename_into_trash(const std::filesystem::path& source,
                                                const std::filesystem::path& original, const TrashDirectory& trash);

// Whether `path` (not followed) lies on the mounted volume that holds `folder`.
bool lies_on_volume_of(const std::filesystem::path& path, const std::filesystem::path& folder);

// The trash an item that lies elsewhere than the home trash's volume goes
// to by a rename: its own volume's, made when missing; none when it has no
// usable one.
std::optional<TrashDirectory> own_volume_trash(const std::filesystem::path& path);

}  // namespace quillmere
