#pragma once
// Keeps the records of trashed items current when a plain move takes an
// item into a trash folder, out of one or between two (undo and redo of a
// deletion, a restore, an item dragged in or out).

#include <filesystem>

#include "io_error.h"

namespace quillmere {

// Before a move into a desktop trash's "files": the item's record is
// written first under the destination's name, naming where the item came
// from (where its record in another trash says, when it comes from one).
// Fails with AlreadyExists when another program holds the name. True when
// a record was written, which the caller takes back with
// take_back_trash_origin should the move fail.
Result<bool> prepare_trash_origin(const std::filesystem::path& source, const std::filesystem::path& destination);
void take_back_trash_origin(const std::filesystem::path& destination);

// After a move: the source's record in a desktop trash is removed; an item
// that left a folder of the earlier kind loses its attribute and its
// companion; an item that went into one gets the attribute (links cannot
// carry it, and no companion is written any more). Failures are ignored.
void update_trash_origin(const std::filesystem::path& source, const std::filesystem::path& destination);

// After an item in a trash was deleted: its record goes with it.
void forget_trash_origin(const std::filesystem::path& deleted);

}  // namespace quillmere
