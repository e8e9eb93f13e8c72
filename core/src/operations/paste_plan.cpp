#include "operations/paste_plan.h"

#include <system_error>
#include <unordered_set>

#include "operations/destination_reservations.h"
#include "operations/entry_paths.h"
#include "paths/file_url.h"
#include "paths/path_parts.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

struct PasteItem {
  fs::path path;
  fs::path canonical;
  bool is_folder = false;
};

bool own_metadata_is_folder(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  return !ec && status.type() == fs::file_type::directory;
}

// True when an ancestor of `canonical` (not itself) is a source folder.
bool travels_with_a_source_folder(const fs::path& canonical, const std::unordered_set<std::string>& folders) {
  auto parent = path_parent(canonical);
  while (parent && !parent->empty()) {
    if (folders.contains(normalized_path_key(*parent))) return true;
    parent = path_parent(*parent);
  }
  return false;
}

}  // namespace

Result<PasteAnalysis> PastePlan::analyze_destination_avoiding(const ClipboardPayload& payload,
                                                              const fs::path& destination,
                                                              std::span<const fs::path> reserved) {
  std::error_code ec;
  const auto destination_status = fs::status(destination, ec);
  if (ec) return fail_code(ec);
  if (destination_status.type() != fs::file_type::directory) {
    return fail(ErrorKind::InvalidInput, "paste destination is not a folder");
  }
  const fs::path canonical_destination = fs::canonical(destination, ec);
  if (ec) return fail_code(ec);

  DestinationReservations reservations = DestinationReservations::from_paths(reserved);
  CanonicalPathCache canonical_paths;

  std::vector<PasteItem> items;
  items.reserve(payload.urls.size());
  for (const auto& url : payload.urls) {
    auto path = path_from_file_url(url);
    if (!path) return std::unexpected(path.error());
    auto resolved = canonical_paths.resolve(*path);
    if (!resolved) return std::unexpected(resolved.error());
    if (!resolved->exists) {
      // The item itself must be there: report its own metadata error.
      (void)fs::symlink_status(*path, ec);
      return fail_code(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    }
    items.push_back({std::move(*path), std::move(resolved->canonical), resolved->is_folder});
  }

  const bool moving = payload.effect == DropEffect::Move;
  std::unordered_set<std::string> source_folders;
  if (moving) {
    for (const auto& item : items) {
      if (item.is_folder) source_folders.insert(normalized_path_key(item.canonical));
    }
  }

  const FileOperationKind kind = moving ? FileOperationKind::Move : FileOperationKind::Copy;
  PasteAnalysis analysis{.operations = {}, .conflicts = {}, .effect = payload.effect};
  std::unordered_set<std::string> seen;
  for (const auto& item : items) {
    const bool first_time = seen.insert(normalized_path_key(item.canonical)).second;
    if (!first_time && moving) continue;
    if (first_time && moving && travels_with_a_source_folder(item.canonical, source_folders)) continue;

    const auto name = path_file_name(item.path);
    if (!name) return fail(ErrorKind::InvalidInput, "source path has no file name");
    fs::path target = destination / *name;

    if (item.is_folder && path_starts_with(canonical_destination, item.canonical)) {
      return fail(ErrorKind::InvalidInput, "cannot paste a folder into itself or its descendant");
    }
    auto resolved_target = canonical_paths.resolve(target);
    if (!resolved_target) return std::unexpected(resolved_target.error());
    const fs::path& canonical_target = resolved_target->canonical;

    if (paths_equal(canonical_target, item.canonical)) {
      if (moving) continue;
      fs::path free = unique_destination_path_avoiding(target, item.is_folder, reservations);
      reservations.insert(free);
      analysis.operations.push_back({item.path, std::move(free), FileOperationKind::Copy});
      continue;
    }
    if (path_starts_with(item.canonical, canonical_target)) {
      return fail(ErrorKind::InvalidInput, "cannot paste an item over a folder that contains it");
    }
    if (!reservations.contains(target)) {
      reservations.insert(target);
      if (resolved_target->exists) {
        analysis.conflicts.push_back({item.path, std::move(target), kind});
      } else {
        analysis.operations.push_back({item.path, std::move(target), kind});
      }
      continue;
    }
    fs::path free = unique_destination_path_avoiding(target, item.is_folder, reservations);
    reservations.insert(free);
    analysis.operations.push_back({item.path, std::move(free), kind});
  }
  return analysis;
}

Result<PastePlan> PastePlan::for_destination_avoiding(const ClipboardPayload& payload, const fs::path& destination,
                                                      std::span<const fs::path> reserved) {
  auto analysis = analyze_destination_avoiding(payload, destination, reserved);
  if (!analysis) return std::unexpected(analysis.error());
  if (!analysis->conflicts.empty()) return fail(ErrorKind::AlreadyExists, "destination already exists");
  return PastePlan{.operations = std::move(analysis->operations), .effect = analysis->effect};
}

std::optional<FileOperation> PasteConflict::resolved_operation_avoiding(PasteConflictChoice choice,
                                                                        std::span<const fs::path> reserved) const {
  switch (choice) {
    case PasteConflictChoice::Replace: return FileOperation{source, destination, replacing_kind(kind)};
    case PasteConflictChoice::Skip: return std::nullopt;
    case PasteConflictChoice::KeepBoth: {
      const auto reservations = DestinationReservations::from_paths(reserved);
      return FileOperation{
          source, unique_destination_path_avoiding(destination, own_metadata_is_folder(source), reservations), kind};
    }
  }
  return std::nullopt;
}

}  // namespace quillmere
