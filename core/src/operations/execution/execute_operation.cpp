#include "operations/execution/execute_operation.h"

#include <vector>

#include "operations/entry_paths.h"
#include "operations/mount_roots.h"
#include "operations/execution/copied_source_removal.h"
#include "operations/execution/copy_with_progress.h"
#include "operations/execution/delete_tree.h"
#include "operations/execution/exclusive_rename.h"
#include "operations/execution/operation_journal.h"
#include "operations/execution/replace_destination.h"
#include "operations/execution/trash_move.h"
#include "operations/execution/trash_origin_update.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform_result.h"
#include "trash/trash_folders.h"
#include "trash/trash_records.h"
#include "trash/trash_restore.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// A rename into a trash folder, with the record of the item written there
// first.
Status rename_keeping_origin(const fs::path& source, const fs::path& destination) {
  auto prepared = prepare_trash_origin(source, destination);
  if (!prepared) return std::unexpected(prepared.error());
  auto renamed = rename_without_replacing(source, destination);
  if (!renamed && *prepared) take_back_trash_origin(destination);
  return renamed;
}

// The move of Trash: by one rename into the home trash when the item lies on
// its volume, else into the trash of the item's own volume; where neither
// can take it, a copy into the home trash whose plan the caller uses to
// remove the source afterwards. The record is reserved before each.
Result<std::optional<FileCopyPlan>> trash_step(const FileOperation& operation, const CancelFlag& cancel,
                                               const ProgressCallback& progress, const HelperThreads& helpers,
                                               fs::path& final_destination, OperationJournal& journal) {
  const fs::path& source = operation.source;
  const TrashDirectory home{path_parent(path_parent(operation.destination).value_or(fs::path())).value_or(fs::path()),
                            std::nullopt};
  auto moved = [&](fs::path in_trash) {
    report_renamed_operation_progress(source, in_trash, progress);
    final_destination = std::move(in_trash);
    return std::optional<FileCopyPlan>();
  };
  // A home trash whose parts are links or another user's is not used.
  const Status home_ready = check_home_trash(home.root);
  if (lies_on_volume_of(source, home.root)) {
    if (!home_ready) return std::unexpected(home_ready.error());
    auto renamed = rename_into_trash(source, source, home);
    if (renamed) return moved(std::move(*renamed));
    if (!crosses_devices(renamed.error())) return std::unexpected(renamed.error());
  }
  if (auto on_volume = own_volume_trash(source)) {
    if (auto renamed = rename_into_trash(source, source, *on_volume)) return moved(std::move(*renamed));
  }
  if (!home_ready) return std::unexpected(home_ready.error());
  auto status = from_platform(platform::link_status(source));
  if (!status) return std::unexpected(status.error());
  auto name = reserve_trash_name(home, source, path_file_name(source).value_or(std::string()), status->is_directory());
  if (!name) return std::unexpected(name.error());
  final_destination = home.files() / *name;
  // The record waits for its item while the copy is planned, which for a
  // large folder can take long: the journal says it is not left over.
  const std::uint64_t waiting = journal.announce_trash_record(final_destination);
  // A move never carries a mounted volume's files along with its folder.
  const CopyOptions options{
      .stay_on_device = true, .hidden_until_complete = true, .journal = &journal, .helpers = helpers};
  auto plan = copy_path_with_options(source, final_destination, cancel, progress, options);
  if (!plan) remove_trash_record(home, *name);
  journal.resolve(waiting, false);
  if (!plan) return std::unexpected(plan.error());
  return std::optional<FileCopyPlan>(std::move(*plan));
}

// The move of Move and (as the replacement step) MoveReplacing: one
// exclusive rename, or across volumes a copy whose plan the caller uses to
// remove the source afterwards.
Result<std::optional<FileCopyPlan>> move_step(const FileOperation& operation, const CancelFlag& cancel,
                                              const ProgressCallback& progress, const HelperThreads& helpers,
                                              fs::path& final_destination, OperationJournal& journal) {
  if (operation.kind == FileOperationKind::Trash) {
    return trash_step(operation, cancel, progress, helpers, final_destination, journal);
  }
  auto renamed = rename_keeping_origin(operation.source, operation.destination);
  if (renamed) {
    report_renamed_operation_progress(operation.source, operation.destination, progress);
    return std::optional<FileCopyPlan>();
  }
  if (!crosses_devices(renamed.error())) return std::unexpected(renamed.error());
  // A move never carries a mounted volume's files along with its folder.
  const CopyOptions options{
      .stay_on_device = true, .hidden_until_complete = true, .journal = &journal, .helpers = helpers};
  auto prepared = prepare_trash_origin(operation.source, operation.destination);
  if (!prepared) return std::unexpected(prepared.error());
  // Into a trash: its record waits for the copy, as the Trash's own does.
  const std::optional<std::uint64_t> waiting =
      *prepared ? std::optional(journal.announce_trash_record(operation.destination)) : std::nullopt;
  auto plan = copy_path_with_options(operation.source, operation.destination, cancel, progress, options);
  if (!plan && *prepared) take_back_trash_origin(operation.destination);
  if (waiting) journal.resolve(*waiting, false);
  if (!plan) return std::unexpected(plan.error());
  return std::optional<FileCopyPlan>(std::move(*plan));
}

bool lies_inside(const fs::path& path, const fs::path& folder) {
  return path_starts_with(path, folder) && !paths_equal(path, folder);
}

Status check_overlap(const fs::path& source, const fs::path& destination, bool source_is_folder) {
  if (paths_equal(source, destination) || lies_inside(source, destination) ||
      (source_is_folder && lies_inside(destination, source))) {
    return fail(ErrorKind::InvalidInput, "source and destination overlap");
  }
  return {};
}

// A volume or a server's share is never taken away or replaced, whatever
// planned the operation: a move, a rename, the Trash and a deletion of its
// top folder would empty it.
Status refuse_mount_roots_of(const FileOperation& operation) {
  switch (operation.kind) {
    case FileOperationKind::Copy: return {};
    case FileOperationKind::CopyReplacing: return refuse_mount_root(operation.destination);
    case FileOperationKind::Move:
    case FileOperationKind::Trash:
    case FileOperationKind::Delete: return refuse_mount_root(operation.source);
    case FileOperationKind::MoveReplacing: {
      const std::filesystem::path paths[] = {operation.source, operation.destination};
      return refuse_mount_roots(paths);
    }
  }
  return {};
}

// A trailing separator or "." makes lstat, opendir and unlink act on what a
// link points to ("link/" deletes the target's contents), while paths that
// differ only so name the same entry. The engine works on the plain spelling.
FileOperation with_plain_paths(const FileOperation& operation) {
  return {fs::path(normalized_path_key(operation.source)), fs::path(normalized_path_key(operation.destination)),
          operation.kind};
}

}  // namespace

Result<FileOperationOutcome> execute_operation_with_progress(const FileOperation& requested,
                                                             const std::optional<fs::path>& trash_folder,
                                                             const CancelFlag& cancel,
                                                             const ProgressCallback& progress,
                                                             const HelperThreads& helpers) {
  if (auto c = check_file_operation_cancelled(cancel); !c) return std::unexpected(c.error());
  const FileOperation operation = with_plain_paths(requested);
  if (auto refused = refuse_mount_roots_of(operation); !refused) return std::unexpected(refused.error());
  if (operation.kind == FileOperationKind::Delete) {
    if (auto deleted = delete_path_with_progress(operation.source, cancel, progress); !deleted) {
      return std::unexpected(deleted.error());
    }
    // An item deleted from a trash folder takes its record along.
    forget_trash_origin(operation.source);
    return FileOperationOutcome{requested.source, std::nullopt};
  }

  if (operation.kind == FileOperationKind::Trash) {
    // The planned place names the home trash: "files" inside it.
    const auto files = path_parent(operation.destination);
    const auto root = files ? path_parent(*files) : std::nullopt;
    if (!files || path_file_name(*files) != "files" || !root || root->empty()) {
      return fail(ErrorKind::InvalidInput, "destination is not inside a trash folder");
    }
    // The home trash is made where it is missing; a failure shows in the move.
    (void)create_home_trash(*root);
  }
  auto canonical_source = canonical_entry_path(operation.source);
  if (!canonical_source) return std::unexpected(canonical_source.error());
  auto canonical_destination = canonical_entry_path(operation.destination);
  if (!canonical_destination) return std::unexpected(canonical_destination.error());
  auto source_status = from_platform(platform::link_status(operation.source));
  if (!source_status) return std::unexpected(source_status.error());
  if (auto overlap = check_overlap(*canonical_source, *canonical_destination, source_status->is_directory());
      !overlap) {
    return std::unexpected(overlap.error());
  }

  const FileOperationKind kind = operation.kind;
  const bool replacing = kind == FileOperationKind::CopyReplacing || kind == FileOperationKind::MoveReplacing;
  // A restore follows no link on the way to its place, however long it
  // waited in the queue.
  if (kind == FileOperationKind::Move || kind == FileOperationKind::MoveReplacing) {
    if (Status place = check_restore_destination(operation.source, operation.destination); !place) {
      return std::unexpected(place.error());
    }
  }
  // A move to the Trash picks its own free name there.
  if (!replacing && kind != FileOperationKind::Trash && path_entry_exists(operation.destination)) {
    return std::unexpected(IoError::make(ErrorKind::AlreadyExists, "destination already exists"));
  }

  // Announces temporary names and set-aside items, so that the next start
  // can finish what a crash interrupts; only inside the folders the
  // operation works in.
  std::vector<fs::path> folders;
  for (const fs::path& path : {operation.source, operation.destination}) {
    if (auto parent = path_parent(path)) folders.push_back(std::move(*parent));
  }
  if (trash_folder) folders.push_back(*trash_folder);
  OperationJournal journal(std::move(folders));
  const CopyOptions copy_options{
      .stay_on_device = false, .hidden_until_complete = true, .journal = &journal, .helpers = helpers};
  fs::path final_destination = operation.destination;
  std::optional<fs::path> replaced_trash_path;
  std::optional<FileCopyPlan> moved_by_copy;
  switch (kind) {
    case FileOperationKind::Copy: {
      auto copied = copy_path_with_options(operation.source, operation.destination, cancel, progress, copy_options);
      if (!copied) return std::unexpected(copied.error());
      return FileOperationOutcome{final_destination, std::nullopt};
    }
    case FileOperationKind::CopyReplacing: {
      if (auto c = check_file_operation_cancelled(cancel); !c) return std::unexpected(c.error());
      std::optional<FileCopyPlan> copy;
      auto replaced = replace_destination(
          operation.destination, trash_folder,
          [&]() -> Status {
            auto copied =
                copy_path_with_options(operation.source, operation.destination, cancel, progress, copy_options);
            if (!copied) return std::unexpected(copied.error());
            copy = std::move(*copied);
            return {};
          },
          [&]() -> Status { return remove_finished_copy(*copy); }, &journal);
      if (!replaced) return std::unexpected(replaced.error());
      return FileOperationOutcome{final_destination, std::move(*replaced)};
    }
    case FileOperationKind::Move:
    case FileOperationKind::Trash: {
      if (auto c = check_file_operation_cancelled(cancel); !c) return std::unexpected(c.error());
      auto moved = move_step(operation, cancel, progress, helpers, final_destination, journal);
      if (!moved) return std::unexpected(moved.error());
      moved_by_copy = std::move(*moved);
      break;
    }
    case FileOperationKind::MoveReplacing: {
      if (auto c = check_file_operation_cancelled(cancel); !c) return std::unexpected(c.error());
      auto replaced = replace_destination(
          operation.destination, trash_folder,
          [&]() -> Status {
            auto moved = move_step(operation, cancel, progress, helpers, final_destination, journal);
            if (!moved) return std::unexpected(moved.error());
            moved_by_copy = std::move(*moved);
            return {};
          },
          [&]() -> Status {
            // The source is still whole: a copy is removed again, a renamed
            // item goes back where it came from.
            if (moved_by_copy) {
              if (auto removed = remove_finished_copy(*moved_by_copy); !removed) return removed;
              moved_by_copy.reset();
              return {};
            }
            return rename_without_replacing(operation.destination, operation.source);
          },
          &journal);
      if (!replaced) return std::unexpected(replaced.error());
      replaced_trash_path = std::move(*replaced);
      break;
    }
    case FileOperationKind::Delete: break;  // handled above
  }

  // Across volumes the copy is in place: the source goes, and with it the
  // record of an item restored from a trash. Announced first, so that the
  // next start finishes a removal a crash interrupts instead of leaving a
  // half item under its name (or listed in the Trash).
  std::optional<std::uint64_t> removal;
  if (moved_by_copy) {
    auto announce = [&] {
      if (auto item = platform::link_status(operation.source)) {
        removal = journal.announce_source_removal({item->device, item->inode}, operation.source, final_destination);
      }
    };
    if (auto removed = remove_copied_source(*moved_by_copy, cancel, announce); !removed) {
      if (removal) journal.resolve(*removal, true);
      return std::unexpected(removed.error());
    }
  }
  update_trash_origin(operation.source, final_destination);
  if (removal) journal.resolve(*removal, true);
  return FileOperationOutcome{final_destination, replaced_trash_path};
}

Result<FileOperationOutcome> execute_file_operation_with_outcome(const FileOperation& operation,
                                                                 const fs::path& trash_folder, const CancelFlag& cancel,
                                                                 const ProgressCallback& progress,
                                                                 const HelperThreads& helpers) {
  std::optional<fs::path> trash;
  if (!trash_folder.empty()) trash = trash_folder;
  return execute_operation_with_progress(operation, trash, cancel, progress, helpers);
}

Result<FileOperationOutcome> execute_operation(const FileOperation& operation, const CancelFlag& cancel) {
  return execute_operation_with_progress(operation, std::nullopt, cancel, ProgressCallback());
}

}  // namespace quillmere
