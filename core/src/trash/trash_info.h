#pragma once
// The origin record of an item in a desktop trash, as the freedesktop.org
// Trash specification defines it: "info/NAME.trashinfo" beside the item
// "files/NAME", a key file whose "[Trash Info]" group holds Path= (the
// former path's bytes, percent-encoded; absolute, or relative to the folder
// the trash belongs to) and DeletionDate= (local time, YYYY-MM-DDThh:mm:ss).
// Every program of the desktop reads and writes these records, so what one
// says is outside input.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// Whole seconds since the UNIX epoch.
using TrashTime = std::chrono::sys_seconds;

inline constexpr std::string_view trash_info_suffix = ".trashinfo";

struct TrashInfo {
  std::string path;  // decoded bytes, as written: absolute or relative
  std::optional<TrashTime> deletion_date;

  bool operator==(const TrashInfo&) const = default;
};

// "YYYY-MM-DDThh:mm:ss" in the local time zone, and back; none for any other
// text or a time that does not exist.
std::string format_trash_date(TrashTime time);
std::optional<TrashTime> parse_trash_date(std::string_view text);

// The record's text for `path` (bytes, encoded here) trashed at `deleted`.
std::string format_trash_info(std::string_view path, TrashTime deleted);
// The record of a ".trashinfo" text: none without a "[Trash Info]" group or
// without a Path there, or when the path's bytes hold a zero byte. An
// unreadable date is no date. Other groups and keys are ignored, the first
// of a repeated key counts.
std::optional<TrashInfo> parse_trash_info(std::string_view text);

}  // namespace quillmere
