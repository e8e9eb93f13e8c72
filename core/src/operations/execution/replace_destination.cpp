#include "operations/execution/replace_destination.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "operations/execution/crash_points.h"
#include "operations/execution/delete_tree.h"
#include "operations/execution/exclusive_rename.h"
#include "operations/execution/operation_journal.h"
#include "operations/execution/temporary_names.h"
#include "operations/execution/trash_move.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform/file_system.h"
#include "platform_result.h"
#include "text/utf8.h"
#include "trash/trash_folders.h"

namespace quillmere {

namespace fs = std::filesystem;

Result<fs::path> replace_set_aside_path(const fs::path& destination, std::string_view operation_id) {
  const auto parent = path_parent(destination);
  const auto name = path_file_name(destination);
  if (!parent || !name) return fail(ErrorKind::InvalidInput, "destination path has no file name");
  for (std::uint64_t n = 1;; ++n) {
    fs::path candidate = *parent / set_aside_name(*name, operation_id, n);
    auto status = platform::link_status(candidate);
    if (status) continue;
    if (status.error() == ENOENT) return candidate;
    return std::unexpected(io_error_from_platform(status.error()));
  }
}

namespace {

// The system's refusals to write: no permission, a read-only volume.
bool refuses_writing(const IoError& error) {
  const int number = error.raw_os_error();
  return number == EACCES || number == EPERM || number == EROFS;
}

// Whether `path` (not followed) lies on the file system of `folder`, or of
// its nearest folder that exists.
bool on_file_system_of(const fs::path& path, fs::path folder) {
  auto item = platform::link_status(path);
  if (!item) return false;
  while (true) {
    if (auto status = platform::followed_status(folder)) return status->device == item->device;
    auto parent = path_parent(folder);
    if (!parent || parent->empty() || paths_equal(*parent, folder)) return false;
    folder = std::move(*parent);
  }
}

std::unexpected<IoError> unwritable_trash(const fs::path& root) {
  return fail(ErrorKind::Other, "the Trash folder “" + lossy_utf8(root.native()) + "” cannot be written");
}

}  // namespace

Result<fs::path> trash_replaced_item(const fs::path& set_aside, const std::string& file_name,
                                     const fs::path& trash_folder) {
  const fs::path& home_root = trash_folder;
  const fs::path original = path_parent(set_aside).value_or(fs::path()) / file_name;
  // Any other failure shows in the rename below.
  const Status made = create_home_trash(home_root);
  const bool home_refused = !made && refuses_writing(made.error());
  const TrashDirectory home{home_root, std::nullopt};
  if (lies_on_volume_of(set_aside, home_root)) {
    if (home_refused) return unwritable_trash(home_root);
    // A home trash whose parts are links or another user's is not used.
    if (Status usable = check_home_trash(home_root); !usable) return std::unexpected(usable.error());
    auto renamed = rename_into_trash(set_aside, original, home);
    if (!renamed && refuses_writing(renamed.error())) return unwritable_trash(home_root);
    if (renamed || !crosses_devices(renamed.error())) return renamed;
  }
  auto on_volume = own_volume_trash(set_aside);
  if (on_volume) return rename_into_trash(set_aside, original, *on_volume);
  // The home Trash on the item's own file system is the one it would have
  // gone to: that is what failed, not a missing trash of its volume.
  if (home_refused && on_file_system_of(set_aside, home_root)) return unwritable_trash(home_root);
  return fail(ErrorKind::Other, "its volume has no trash folder");
}

namespace {

IoError left_at_set_aside(ErrorKind kind, const std::string& message, const fs::path& set_aside) {
  return IoError::make(
      kind, message + "; the replaced item could not be restored and remains at " + lossy_utf8(set_aside.native()));
}

}  // namespace

Result<std::optional<fs::path>> replace_destination(const fs::path& destination,
                                                    const std::optional<fs::path>& trash_folder,
                                                    const std::function<Status()>& step,
                                                    const std::function<Status()>& undo_step,
                                                    OperationJournal* journal) {
  std::optional<fs::path> set_aside;
  std::optional<std::uint64_t> record;
  // The record of the set-aside item is only dropped once the item is back
  // or gone; one left open lets the next start finish the job.
  auto resolve = [&] {
    if (journal && record) journal->resolve(*record, true);
  };
  auto existing = platform::link_status(destination);
  if (!existing && existing.error() != ENOENT) return std::unexpected(io_error_from_platform(existing.error()));
  // Without a trash folder the replaced item is deleted after the step: a
  // folder that holds a mounted volume (or that the deletion could not plan
  // for another reason) is refused before anything is set aside or copied.
  if (existing && !trash_folder && existing->is_directory()) {
    std::vector<fs::path> removals;
    if (auto planned = collect_delete_plan(destination, removals); !planned) return std::unexpected(planned.error());
  }
  if (existing) {
    auto aside = replace_set_aside_path(destination, journal ? journal->operation_id() : new_operation_id());
    if (!aside) return std::unexpected(aside.error());
    if (journal) {
      record = journal->announce_set_aside({existing->device, existing->inode}, destination, *aside, trash_folder);
    }
    if (auto moved = rename_without_replacing(destination, *aside); !moved) {
      resolve();
      return std::unexpected(moved.error());
    }
    set_aside = std::move(*aside);
    reach_crash_point(CrashPoint::ReplacedItemSetAside);
  }

  if (auto stepped = step(); !stepped) {
    if (!set_aside) return std::unexpected(stepped.error());
    auto put_back = rename_without_replacing(*set_aside, destination);
    if (!put_back)
      return std::unexpected(left_at_set_aside(put_back.error().kind(), stepped.error().message(), *set_aside));
    resolve();
    return std::unexpected(stepped.error());
  }
  if (!set_aside) return std::optional<fs::path>();
  reach_crash_point(CrashPoint::ReplacementStepDone);

  const auto name = path_file_name(destination);
  if (trash_folder && name) {
    auto trashed = trash_replaced_item(*set_aside, *name, *trash_folder);
    if (trashed) {
      resolve();
      return std::optional<fs::path>(std::move(*trashed));
    }
    // The replaced item is never deleted in place of the Trash: the
    // replacement is taken back and the old item returns under its name.
    const std::string why = "could not move the replaced item to the Trash: " + trashed.error().message();
    const ErrorKind kind = trashed.error().kind();
    if (!undo_step) return std::unexpected(left_at_set_aside(kind, why, *set_aside));
    if (auto undone = undo_step(); !undone) {
      return std::unexpected(left_at_set_aside(kind, why + "; " + undone.error().message(), *set_aside));
    }
    if (auto put_back = rename_without_replacing(*set_aside, destination); !put_back) {
      return std::unexpected(left_at_set_aside(kind, why, *set_aside));
    }
    resolve();
    return std::unexpected(IoError::make(kind, why));
  }
  // A deletion that fails (a mount made meanwhile, an item it may not
  // remove) takes the replacement back too: the old item, or what is left
  // of it, returns under its name instead of staying hidden.
  if (auto removed = remove_path_without_following(*set_aside); !removed) {
    const ErrorKind kind = removed.error().kind();
    const std::string why = "could not delete the replaced item: " + removed.error().message();
    if (!undo_step) return std::unexpected(left_at_set_aside(kind, why, *set_aside));
    if (auto undone = undo_step(); !undone) {
      return std::unexpected(left_at_set_aside(kind, why + "; " + undone.error().message(), *set_aside));
    }
    if (auto put_back = rename_without_replacing(*set_aside, destination); !put_back) {
      return std::unexpected(left_at_set_aside(kind, why, *set_aside));
    }
    resolve();
    // The error names the item where it is now, back under its own name.
    std::string message = removed.error().message();
    const std::string hidden = lossy_utf8(set_aside->native());
    if (auto at = message.find(hidden); at != std::string::npos) {
      message.replace(at, hidden.size(), lossy_utf8(destination.native()));
    }
    return std::unexpected(IoError::make(kind, message));
  }
  resolve();
  return std::optional<fs::path>();
}

}  // namespace quillmere
