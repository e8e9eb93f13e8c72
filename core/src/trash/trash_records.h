#pragma once
// The records of one desktop trash: "info/NAME.trashinfo" for the item
// "files/NAME". The record is made before its item moves in: creating it
// exclusively reserves the name against every other program that trashes
// into the same folder, and it is on the disk before the item is moved.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io_error.h"
#include "trash/trash_folders.h"
#include "trash/trash_info.h"

namespace quillmere {

// A record's name must fit the file system's limit too, so an item's name
// in a trash is at most this long.
inline constexpr std::size_t trash_item_name_max_bytes = 255 - trash_info_suffix.size();

// The n-th name tried for an item called `name` (n from 1): the name itself,
// then "stem N.ext" for files and "name N" for folders, each shortened at a
// character boundary to trash_item_name_max_bytes.
std::string trash_item_name(std::string_view name, bool is_folder, std::uint64_t n);

std::filesystem::path trash_record_path(const TrashDirectory& trash, std::string_view item_name);

// The Path= value for an item from `original`, its folder's links resolved:
// relative to the volume's top folder for a volume's trash (absolute when it
// lies elsewhere), absolute for the home trash.
std::string trash_record_value(const TrashDirectory& trash, const std::filesystem::path& original);

// Creates the record of `item_name` exclusively (EEXIST when the name is
// taken), writes `path_value` and `deleted` whole and closes it. A
// record that could not be written whole is removed again.
Status write_trash_record(const TrashDirectory& trash, std::string_view item_name, std::string_view path_value,
                          TrashTime deleted);
// None when there is no readable record, or it is not one.
std::optional<TrashInfo> read_trash_record(const TrashDirectory& trash, std::string_view item_name);
// Failures are ignored: another program may have removed it already.
void remove_trash_record(const TrashDirectory& trash, std::string_view item_name);

// The place a record names, made absolute, when it is a place to restore
// to: a relative path stays below where it starts (no "." or ".."
// component), an absolute one has none either; in a volume's trash the place
// lies inside that volume's top folder. None otherwise.
std::optional<std::filesystem::path> trash_record_location(const TrashDirectory& trash, const TrashInfo& record);

TrashTime trash_time_now();

}  // namespace quillmere
