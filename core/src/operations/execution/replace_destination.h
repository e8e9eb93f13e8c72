#pragma once
// Replacing an existing destination so that a failed replacement leaves the
// old item where it was: the old item is first renamed aside, the step runs
// into the free name, and the old item is put back when the step fails, or
// disposed of (trash, else deletion) when it succeeds.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"

namespace quillmere {

class OperationJournal;

// Runs `step` into the freed destination. On success, answers where the
// replaced item went inside a trash folder, when it went to one. Without a
// trash folder the replaced item is deleted: a folder whose deletion cannot
// be planned (one holding a mounted volume) fails before anything is set
// aside, and a deletion that fails afterwards is taken back like the Trash
// case below, its error naming the item under its own name. With a trash
// folder, a replaced item that the Trash cannot take fails the replacement:
// `undo_step` takes the new item out of the destination again, the old item
// returns under its name, and the error says "could not move the replaced
// item to the Trash: …".
// The set-aside item is announced in `journal` first, when one is given.
Result<std::optional<std::filesystem::path>> replace_destination(
    const std::filesystem::path& destination, const std::optional<std::filesystem::path>& trash_folder,
    const std::function<Status()>& step, const std::function<Status()>& undo_step = {},
    OperationJournal* journal = nullptr);

// set_aside_name(name, operation_id, n) beside the destination, the first n
// from 1 with nothing there.
Result<std::filesystem::path> replace_set_aside_path(const std::filesystem::path& destination,
                                                     std::string_view operation_id);

// Moves a set-aside item into the home trash `trash_folder` (or, on another
// volume, that volume's trash) with a record naming its former place beside
// it under `file_name`, answering where it went; the error says why not.
Result<std::filesystem::path> trash_replaced_item(const std::filesystem::path& set_aside, const std::string& file_name,
                                                  const std::filesystem::path& trash_folder);

}  // namespace quillmere
