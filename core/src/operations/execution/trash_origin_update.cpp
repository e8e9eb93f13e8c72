/*
 * Carries an item's former place and deletion date along when it moves, across two kinds of trash:
 * desktop trashes, which keep records, and earlier folders, which use an attribute or a companion.
 * A move calls prepare_trash_origin first, then take_back_trash_origin if it failed or
 * update_trash_origin if it succeeded. A deletion calls forget_trash_origin afterwards.
 */
#include "operations/execution/trash_origin_update.h"

#include <cerrno>

#include "paths/path_parts.h"
#include "trash/trash_companion.h"
#include "trash/trash_folders.h"
#include "trash/trash_item.h"
#include "trash/trash_origin.h"
#include "trash/trash_records.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

struct Origin {
  fs::path place;
  TrashTime deleted;
};

// Where an item about to move came from: its own path, or what its record
// says when it is a trashed item already (a move between trashes is no new
// deletion). None for a trashed item whose record names no usable place.
std::optional<Origin> origin_of(const fs::path& source) {
  if (auto trash = desktop_trash_holding(source)) {
    auto record = read_trash_record(*trash, path_file_name(source).value_or(std::string()));
    auto place = record ? trash_record_location(*trash, *record) : std::nullopt;
    if (!place) return std::nullopt;
    // The first deletion's date is kept; the present time stands in only when the record has none.
    return Origin{std::move(*place), record->deletion_date.value_or(trash_time_now())};
  }
  if (lies_in_earlier_trash_folder(source)) {
    TrashItem item = earlier_trash_item(source);
    if (!item.original_location) return std::nullopt;
    return Origin{std::move(*item.original_location), item.date_deleted.value_or(trash_time_now())};
  }
  return Origin{source, trash_time_now()};
}

}  // namespace

// False is no failure: the destination lies in no desktop trash, or the item's origin is unknown,
// and there is nothing to take back.
Result<bool> prepare_trash_origin(const fs::path& source, const fs::path& destination) {
  const auto trash = desktop_trash_holding(destination);
  if (!trash) return false;
  const auto origin = origin_of(source);
  if (!origin) return false;
  const std::string name = path_file_name(destination).value_or(std::string());
  auto written = write_trash_record(*trash, name, trash_record_value(*trash, origin->place), origin->deleted);
  // Records are created exclusively, so an existing one means the name is taken, reported like an
  // occupied destination.
  if (!written && written.error().raw_os_error() == EEXIST) {
    return fail(ErrorKind::AlreadyExists, "destination already exists");
  }
  if (!written) return std::unexpected(written.error());
  return true;
}

void take_back_trash_origin(const fs::path& destination) {
  if (auto trash = desktop_trash_holding(destination)) {
    remove_trash_record(*trash, path_file_name(destination).value_or(std::string()));
  }
}

void update_trash_origin(const fs::path& source, const fs::path& destination) {
  if (auto trash = desktop_trash_holding(source)) {
    remove_trash_record(*trash, path_file_name(source).value_or(std::string()));
  }
  const bool from_earlier = lies_in_earlier_trash_folder(source);
  const bool into_earlier = lies_in_earlier_trash_folder(destination);
  // A move between two earlier folders enters neither branch. An item coming from a desktop trash
  // gets no attribute from `source`, which would name a place inside that trash as its origin.
  if (from_earlier && !into_earlier) {
    (void)remove_trash_origin(destination);
    remove_trash_companion(source);
  } else if (into_earlier && !from_earlier && !desktop_trash_holding(source)) {
    (void)record_trash_origin(destination, source);
  }
}

void forget_trash_origin(const fs::path& deleted) {
  if (auto trash = desktop_trash_holding(deleted)) {
    remove_trash_record(*trash, path_file_name(deleted).value_or(std::string()));
  } else if (lies_in_earlier_trash_folder(deleted)) {
    remove_trash_companion(deleted);
  }
}

}  // namespace quillmere
