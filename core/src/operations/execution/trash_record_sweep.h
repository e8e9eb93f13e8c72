#pragma once
// Records left without their items: a crash between writing a record and
// moving its item in, a program that removed an item and not its record,
// a restore killed after the item was back. Other file managers list such
// a record as a trashed item, so Empty Trash and the start remove them.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>

#include "operations/execution/operation_journal.h"
#include "trash/trash_folders.h"
#include "trash/trash_info.h"

namespace quillmere {

// A record is written just before its item moves in, by this program or
// another: one younger than this is left alone.
inline constexpr std::chrono::seconds trash_record_grace{60};

// Removes each "info/NAME.trashinfo" of the trashes whose "files/NAME" is
// gone, unless the record was modified at `written_after` or later, a copy
// of an item of that name is still being made there, or a journal in
// `journal_folder` says its item is on its way in (a large folder's copy is
// planned before its first name appears). Answers how many went. Failures
// are skipped: the next sweep tries again.
std::size_t remove_records_without_items(
    std::span<const TrashDirectory> trashes, TrashTime written_after,
    const std::optional<std::filesystem::path>& journal_folder = default_journal_folder());

}  // namespace quillmere
