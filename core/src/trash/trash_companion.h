#pragma once
// Linux keeps no user attributes on symbolic links, and some volumes keep
// none at all. An item in a trash folder that cannot carry its trash-origin
// attribute keeps the same record in a hidden companion file beside it
// instead: "." + its name + ".zqm-origin". The companion names its item, is
// written before the item moves in, goes with it when it moves or is
// deleted, and is never listed as a trashed item of its own.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"

namespace quillmere {

std::filesystem::path trash_companion_path(const std::filesystem::path& item);
bool is_trash_companion_name(std::string_view name);

// Writes the record of `original` for `item` (which need not be there yet),
// stamped with the current time and flushed; a stale companion of that name
// is replaced.
Status write_trash_companion(const std::filesystem::path& item, const std::filesystem::path& original);
// The trash-origin value the companion holds for `item`: none without a
// companion, or with one that names another item.
std::optional<std::string> read_trash_companion(const std::filesystem::path& item);
// Failures are ignored: a missing companion is the usual case.
void remove_trash_companion(const std::filesystem::path& item);
// Moves `from`'s companion along with its item to `to`, when it has one.
void move_trash_companion(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quillmere
