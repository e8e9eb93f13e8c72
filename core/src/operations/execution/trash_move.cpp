/*
 * Moves items into a desktop trash in two steps, reserving a name through its record and then
 * renaming the item to it. Both steps can lose a race to another program, and each then goes on
 * with another try instead of failing. The last two functions help a caller choose a trash that a
 * rename can reach.
 */
#include "operations/execution/trash_move.h"

#include <cerrno>

#include "operations/execution/exclusive_rename.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform_result.h"
#include "trash/trash_records.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// A link to a folder does not count as a folder, nor does an item whose status cannot be read.
bool is_folder_at(const fs::path& path) {
  auto status = platform::link_status(path);
  return status && status->is_directory();
}

}  // namespace

Result<std::string> reserve_trash_name(const TrashDirectory& trash, const fs::path& original, std::string_view name,
                                       bool is_folder) {
  const std::string value = trash_record_value(trash, original);
  const TrashTime now = trash_time_now();
  for (std::uint64_t n = 1;; ++n) {
    std::string candidate = trash_item_name(name, is_folder, n);
    // An item lying in "files" without a record also occupies its name.
    auto there = platform::link_status(trash.files() / candidate);
    if (there) continue;
    if (there.error() != ENOENT) return std::unexpected(io_error_from_platform(there.error()));
    auto written = write_trash_record(trash, candidate, value, now);
    if (written) return candidate;
    // EEXIST means that another record holds this name, so the next number is tried; other errors
    // end the search.
    if (written.error().raw_os_error() != EEXIST) return std::unexpected(written.error());
  }
}

Result<fs::path> rename_into_trash(const fs::path& source, const fs::path& original, const TrashDirectory& trash) {
  // The name comes from `original` but the folder check from `source`, as a set-aside item lies
  // under a hidden name.
  const auto name = path_file_name(original);
  if (!name) return fail(ErrorKind::InvalidInput, "source path has no file name");
  const bool is_folder = is_folder_at(source);
  while (true) {
    auto reserved = reserve_trash_name(trash, original, *name, is_folder);
    if (!reserved) return std::unexpected(reserved.error());
    fs::path destination = trash.files() / *reserved;
    auto renamed = rename_without_replacing(source, destination);
    if (renamed) return destination;
    // The record goes before a retry as well as before an error, so no failed try leaves one
    // behind.
    remove_trash_record(trash, *reserved);
    // A program that trashes without a record took the name meanwhile.
    if (renamed.error().kind() != ErrorKind::AlreadyExists) return std::unexpected(renamed.error());
  }
}

bool lies_on_volume_of(const fs::path& path, const fs::path& folder) {
  auto item = platform::link_status(path);
  auto place = platform::followed_status(folder);
  return item && place && item->same_volume(*place);
}

std::optional<TrashDirectory> own_volume_trash(const fs::path& path) {
  auto top = volume_top_folder(path);
  if (!top) return std::nullopt;
  return volume_trash_for_moving(*top);
}

}  // namespace quillmere
