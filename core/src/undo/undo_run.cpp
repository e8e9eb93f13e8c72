/*
 * Translates finished file operations into undo steps and plays an entry's steps backwards (undo)
 * or forwards (redo). A failing step does not stop a run: its path and error go into failures, and
 * the returned entry holds only the steps that can be played the other way. Undoing a creation
 * moves the item into the trash and records that as a move, so redo only has to move it back out.
 */
#include "undo/undo_run.h"

#include <algorithm>
#include <system_error>

#include "operations/entry_paths.h"
#include "operations/execution/execute_operation.h"
#include "operations/trash_plan.h"
#include "paths/path_parts.h"
#include "platform/file_status.h"
#include "platform_result.h"
#include "trash/trash_folders.h"

namespace quillmere {

namespace fs = std::filesystem;

std::vector<UndoStep> undo_steps_for_operation(const FileOperation& operation, const FileOperationOutcome& outcome) {
  std::vector<UndoStep> steps;
  switch (operation.kind) {
    // Nothing is left to move back; UndoHistory drops an entry that has no steps.
    case FileOperationKind::Delete: return steps;
    case FileOperationKind::Move:
    case FileOperationKind::MoveReplacing:
    case FileOperationKind::Trash:
      // The replaced item's step comes first because undo runs backwards: the new item must leave
      // the destination before the old one can return, or move_item would find the place taken.
      if (outcome.replaced_trash_path)
        steps.push_back(UndoMoveStep{operation.destination, *outcome.replaced_trash_path});
      steps.push_back(UndoMoveStep{operation.source, outcome.destination});
      return steps;
    case FileOperationKind::Copy:
    case FileOperationKind::CopyReplacing:
      if (outcome.replaced_trash_path)
        steps.push_back(UndoMoveStep{operation.destination, *outcome.replaced_trash_path});
      steps.push_back(UndoCreatedStep{outcome.destination});
      return steps;
  }
  return steps;
}

namespace {

// Strictly below the folder; the folder itself does not count.
bool lies_inside(const fs::path& path, const fs::path& folder) {
  return path_starts_with(path, folder) && !paths_equal(path, folder);
}

// Moves a created item into the trash folder as a one-item trash plan would.
Result<fs::path> trash_created_item(const fs::path& path, const fs::path& trash_folder, const CancelFlag& cancel) {
  if (Status made = create_home_trash(trash_folder); !made) return std::unexpected(made.error());
  const fs::path sources[] = {path};
  auto plan = TrashPlan::for_trash_dir(sources, trash_folder);
  if (!plan) return std::unexpected(plan.error());
  // The plan was made from one source, so its first operation is the one for this item.
  auto outcome = execute_operation(plan->operations.front(), cancel);
  if (!outcome) return std::unexpected(outcome.error());
  return std::move(outcome->destination);
}

}  // namespace

// Moves without replacing: an overlap, an existing destination or a cancelled flag ends it with an
// error before anything is moved.
Status move_item(const fs::path& source, const fs::path& destination, const CancelFlag& cancel) {
  if (auto c = check_file_operation_cancelled(cancel); !c) return c;
  auto canonical_source = canonical_entry_path(source);
  if (!canonical_source) return std::unexpected(canonical_source.error());
  auto canonical_destination = canonical_entry_path(destination);
  if (!canonical_destination) return std::unexpected(canonical_destination.error());
  auto status = from_platform(platform::link_status(source));
  if (!status) return std::unexpected(status.error());
  // Refuses the same place, a destination that contains the source ("/a/b" to "/a"), and a folder
  // moved into itself ("/a" to "/a/b"). This runs before the existence test, so moving an item
  // onto itself reports an overlap, not an existing destination.
  if (paths_equal(*canonical_source, *canonical_destination) ||
      lies_inside(*canonical_source, *canonical_destination) ||
      (status->is_directory() && lies_inside(*canonical_destination, *canonical_source))) {
    return fail(ErrorKind::InvalidInput, "source and destination overlap");
  }
  if (path_entry_exists(destination)) return fail(ErrorKind::AlreadyExists, "destination already exists");
  if (auto c = check_file_operation_cancelled(cancel); !c) return c;
  auto moved = execute_operation({source, destination, FileOperationKind::Move}, cancel);
  if (!moved) return std::unexpected(moved.error());
  return {};
}

UndoRun undo_entry(UndoEntry entry, const fs::path& trash_folder, const CancelFlag& cancel) {
  UndoRun run;
  // Count and kind are copied unchanged, so the label still describes the whole action when some
  // steps fail.
  run.entry.item_count = entry.item_count;
  run.entry.kind = entry.kind;
  // Later steps may depend on earlier ones: an item moved into a newly created folder has to leave
  // before that folder is trashed.
  for (auto step = entry.steps.rbegin(); step != entry.steps.rend(); ++step) {
    if (const auto* move = std::get_if<UndoMoveStep>(&*step)) {
      if (auto moved = move_item(move->to, move->from, cancel); moved) {
        // Kept in its original direction, because redo_entry moves from `from` to `to`.
        run.entry.steps.push_back(*move);
      } else {
        run.failures.emplace_back(move->to, moved.error());
      }
      continue;
    }
    const auto& created = std::get<UndoCreatedStep>(*step);
    if (auto trashed = trash_created_item(created.path, trash_folder, cancel); trashed) {
      // Records where the item ended up in the trash, which is where redo must fetch it; `to` is
      // the created path, so single_item_name still finds the right name.
      run.entry.steps.push_back(UndoMoveStep{std::move(*trashed), created.path});
    } else {
      run.failures.emplace_back(created.path, trashed.error());
    }
  }
  // Steps were collected last to first; redo and a later undo both expect them in the order they
  // happened.
  std::reverse(run.entry.steps.begin(), run.entry.steps.end());
  return run;
}

UndoRun redo_entry(UndoEntry entry, const CancelFlag& cancel) {
  UndoRun run;
  run.entry.item_count = entry.item_count;
  run.entry.kind = entry.kind;
  for (auto& step : entry.steps) {
    if (const auto* move = std::get_if<UndoMoveStep>(&step)) {
      if (auto moved = move_item(move->from, move->to, cancel); moved) {
        run.entry.steps.push_back(std::move(step));
      } else {
        run.failures.emplace_back(move->from, moved.error());
      }
      continue;
    }
    // undo_entry turns creations into moves, so its entries hold no created step; one met here is
    // passed on with nothing executed.
    run.entry.steps.push_back(std::move(step));
  }
  return run;
}

}  // namespace quillmere
