#pragma once
// Where a trashed item goes back to. Its record names the place, but any
// program can write a record (on a shared volume anyone can), and the way
// to the place can change after the item was trashed: a folder on the way
// removed and a link to somewhere else put in its name. So the place's
// folders are walked one name at a time from a trusted folder, never
// through a link: the volume's top folder for an item of a volume's trash
// (the walk never leaves that volume), else the deepest folder the place
// shares with the trash that holds the item. Something on the way that is a
// link, or not a folder, is refused with a sentence naming it.

#include <filesystem>
#include <optional>

#include "io_error.h"
#include "trash/trash_item.h"

namespace quillmere {

// The place `item` may go back to, its folders as they are now: none when
// its record names no place to restore to (an unknown origin); an error
// naming what on the way is refused. Folders still missing are fine: the
// restore makes them.
Result<std::optional<std::filesystem::path>> trash_restore_location(const TrashItem& item);

// The same, and then the missing folders on the way are made, each inside
// the folder opened before it (mode 0777 less the umask), so that the item
// can be moved to the place answered.
Result<std::optional<std::filesystem::path>> prepare_trash_restore(const TrashItem& item);

// For a move out of a desktop trash into the folder its record names (a
// restore, under its own name or a numbered one): the same walk once more
// when the move runs, so that a link swapped in while the restore waited in
// the queue is refused too. Success for any other move.
Status check_restore_destination(const std::filesystem::path& in_trash, const std::filesystem::path& destination);

}  // namespace quillmere
