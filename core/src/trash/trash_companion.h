#pragma once
// Linux keeps no user attributes on symbolic links, and some volumes keep
// none at all. Earlier builds kept the record of such an item in a folder of
// the earlier kind in a hidden companion file beside it instead:
// "." + its name + ".zqm-origin", shortened to fit 255 bytes, holding the
// item's name, a zero byte and the attribute's value. Nothing writes them
// any more; they are read until their items are restored or deleted, and
// never listed as trashed items of their own.
//
// Two long names that differ only past the cut share one companion name, so
// a companion speaks only for the item whose name it holds.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

std::filesystem::path trash_companion_path(const std::filesystem::path& item);
bool is_trash_companion_name(std::string_view name);

// The trash-origin value the companion holds for `item`: none without a
// companion, or with one that names another item.
std::optional<std::string> read_trash_companion(const std::filesystem::path& item);
// Removes the companion when it is `item`'s own (a shared name may hold
// another item's record). Failures are ignored.
void remove_trash_companion(const std::filesystem::path& item);

}  // namespace quillmere
