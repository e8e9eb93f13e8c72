#pragma once
// Keeps the trash-origin record current when an item moves.

#include <filesystem>

namespace quillmere {

// Before an item that cannot carry the record (a symbolic link) moves into a
// trash folder: its record goes into a companion file at the destination
// first, so that no crash leaves it in the trash without one. True when a
// companion was written, which the caller removes should the move fail.
bool prepare_trash_origin(const std::filesystem::path& source, const std::filesystem::path& destination);

// After a move. Into a trash folder: the record is written (in a companion
// when the item cannot carry it); out of one: removed, companion included;
// between two trash folders it travels with the item; outside both: nothing.
// Failures are ignored.
void update_trash_origin(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace quillmere
