#pragma once
// Replacing an existing destination so that a failed replacement leaves the
// old item where it was: the old item is first renamed aside, the step runs
// into the free name, and the old item is put back when the step fails, or
// disposed of (trash, else deletion) when it succeeds.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "io_error.h"

namespace quillmere {

// Runs `step` into the freed destination. On success, answers where the
// replaced item went inside a trash folder, when it went to one. Without a
// trash folder the replaced item is deleted.
Result<std::optional<std::filesystem::path>> replace_destination(
    const std::filesystem::path& destination, const std::optional<std::filesystem::path>& trash_folder,
    const std::function<Status()>& step);

// "." + name + ".zqm-replace-" + n beside the destination, the first n from 1
// with nothing there.
Result<std::filesystem::path> replace_set_aside_path(const std::filesystem::path& destination);

// Moves a set-aside item into the trash folder (or its own volume's trash
// folder); nothing when it cannot, which makes the caller delete it.
std::optional<std::filesystem::path> trash_replaced_item(const std::filesystem::path& set_aside,
                                                         const std::string& file_name,
                                                         const std::filesystem::path& trash_folder);

// A free path inside the current user's trash folder on the source's own
// volume (".Trashes/<uid>" at the volume root, made when missing).
std::optional<std::filesystem::path> volume_trash_destination(const std::filesystem::path& source,
                                                              const std::string& file_name);

}  // namespace quillmere
