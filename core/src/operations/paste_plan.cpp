/*
 * Turns clipboard URLs and a destination folder into copy or move operations, plus the name
 * conflicts left for the user to settle. The analysis first resolves every source and stops at the
 * first failure; only then does a second loop choose targets in payload order. One set of
 * reservations holds both the targets of queued work and those chosen here, so later items keep
 * clear of earlier ones. The plan is the analysis without conflicts, and a conflict becomes an
 * operation once a choice is made. Nothing on disk is changed here.
 */
#include "operations/paste_plan.h"

#include <list>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include "operations/destination_reservations.h"
#include "operations/entry_paths.h"
#include "operations/folder_lookups.h"
#include "operations/mount_roots.h"
#include "paths/file_url.h"
#include "paths/path_parts.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

struct PasteItem {
  fs::path path;
  std::string canonical;  // as text: the planner only compares it
  bool is_folder = false;
};

// A link to a folder is not a folder here, and neither is an entry whose status cannot be read.
bool own_metadata_is_folder(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  return !ec && status.type() == fs::file_type::directory;
}

// True when an ancestor of `canonical` (not itself) is a source folder.
bool travels_with_a_source_folder(const fs::path& canonical, const std::unordered_set<std::string>& folders) {
  // For "/a/b/c" the search starts at "/a/b" and goes on to "/a", so an item is not found as its
  // own ancestor.
  auto parent = path_parent(canonical);
  while (parent && !parent->empty()) {
    if (folders.contains(normalized_path_key(*parent))) return true;
    parent = path_parent(*parent);
  }
  return false;
}

enum class TargetRelation { Apart, Same, Inside };

// How a source's canonical path lies to the canonical target, which is
// `destination_prefix` + `name`: the same, or inside it (the target is a
// folder that holds the source).
TargetRelation relation_to_target(std::string_view source, std::string_view destination_prefix, std::string_view name) {
  if (!source.starts_with(destination_prefix)) return TargetRelation::Apart;
  source.remove_prefix(destination_prefix.size());
  if (!source.starts_with(name)) return TargetRelation::Apart;
  source.remove_prefix(name.size());
  if (source.empty()) return TargetRelation::Same;
  // With prefix "/d/" and name "x", "/d/x" is Same, "/d/x/y" is Inside and "/d/xy" is Apart: the
  // slash tells a child from a longer name.
  return source.front() == '/' ? TargetRelation::Inside : TargetRelation::Apart;
}

}  // namespace

Result<PasteAnalysis> PastePlan::analyze_destination_avoiding(const ClipboardPayload& payload,
                                                              const fs::path& destination,
                                                              std::span<const fs::path> reserved) {
  std::error_code ec;
  // This status follows links, so a link to a folder is accepted as a destination.
  const auto destination_status = fs::status(destination, ec);
  if (ec) return fail_code(ec);
  if (destination_status.type() != fs::file_type::directory) {
    return fail(ErrorKind::InvalidInput, "paste destination is not a folder");
  }
  const fs::path canonical_destination = fs::canonical(destination, ec);
  if (ec) return fail_code(ec);

  DestinationReservations reservations = DestinationReservations::from_paths(reserved);
  reservations.reserve(payload.urls.size());
  CanonicalPathCache canonical_paths;

  std::vector<fs::path> paths;
  paths.reserve(payload.urls.size());
  for (const auto& url : payload.urls) {
    auto path = path_from_file_url(url);
    if (!path) return std::unexpected(path.error());
    paths.push_back(std::move(*path));
  }
  // A cut takes its items away from where they are: never a volume or a server.
  if (payload.effect == DropEffect::Move) {
    if (auto refused = refuse_mount_roots(paths); !refused) return std::unexpected(refused.error());
  }
  // The sources' folders and the destination are each read once where that
  // answers many names at a time.
  FolderLookups lookups;
  // All counts must be in before the first lookup, which fixes how a folder is read.
  for (const auto& path : paths) lookups.expect(path);
  // Counted under `destination` as given, not its canonical form, because the targets looked up
  // later are built from it.
  lookups.expect_in(destination, paths.size());

  std::vector<PasteItem> items;
  items.reserve(paths.size());
  for (auto& path : paths) {
    auto presence = lookups.lookup(path);
    if (!presence) return std::unexpected(presence.error());
    if (*presence == EntryPresence::Missing) {
      // The item itself must be there: report its own metadata error.
      (void)fs::symlink_status(path, ec);
      return fail_code(ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory));
    }
    Result<std::string> canonical = std::string();
    if (path_file_name_view(path)) {
      canonical = canonical_paths.canonical_text_of_named(path);
    } else if (auto resolved = canonical_entry_path(path)) {
      canonical = resolved->native();
    } else {
      canonical = std::unexpected(resolved.error());
    }
    if (!canonical) return std::unexpected(canonical.error());
    // The entry's own type counts, so a link to a folder is handled as a link.
    const bool is_folder = *presence == EntryPresence::Folder;
    items.push_back({std::move(path), std::move(*canonical), is_folder});
  }

  const bool moving = payload.effect == DropEffect::Move;
  // Filled only for a move: moving "/a" already carries "/a/b" along, so a cut of both plans just
  // "/a". A copy keeps both.
  std::unordered_set<std::string> source_folders;
  if (moving) {
    for (const auto& item : items) {
      if (item.is_folder) source_folders.insert(normalized_path_key(fs::path(item.canonical)));
    }
  }

  const FileOperationKind kind = moving ? FileOperationKind::Move : FileOperationKind::Copy;
  PasteAnalysis analysis{.operations = {}, .conflicts = {}, .effect = payload.effect};
  analysis.operations.reserve(items.size());
  // Canonical paths have their one spelling: views of them are their keys.
  std::unordered_set<std::string_view> seen;
  seen.reserve(items.size());
  // A list, because its strings stay in place as it grows and `seen` holds views of them.
  std::list<std::string> spelled;  // keys of the rare canonical paths that need one
  // The canonical destination with a separator after it: a target's
  // canonical path is that and the target's name.
  std::string destination_prefix = canonical_destination.native();
  // "/d" becomes "/d/", while the root "/" stays as it is.
  if (destination_prefix.empty() || destination_prefix.back() != '/') destination_prefix.push_back('/');
  for (auto& item : items) {
    const bool first_time =
        has_one_spelling(item.canonical)
            ? seen.insert(item.canonical).second
            : seen.insert(*spelled.emplace(spelled.end(), normalized_path_key(fs::path(item.canonical)))).second;
    // An item can be moved only once, so a repeat is dropped. A repeat in a copy goes on and ends
    // up under another free name.
    if (!first_time && moving) continue;
    if (first_time && moving && travels_with_a_source_folder(fs::path(item.canonical), source_folders)) continue;

    const auto name = path_file_name_view(item.path);
    if (!name) return fail(ErrorKind::InvalidInput, "source path has no file name");
    fs::path target = destination / *name;

    // Pasting "/a" into "/a" or "/a/b" would make the folder hold itself.
    if (item.is_folder && path_starts_with(canonical_destination, fs::path(item.canonical))) {
      return fail(ErrorKind::InvalidInput, "cannot paste a folder into itself or its descendant");
    }
    auto target_presence = lookups.lookup(target);
    if (!target_presence) return std::unexpected(target_presence.error());

    // Both canonical paths have their one spelling: they compare as texts.
    const TargetRelation relation = relation_to_target(item.canonical, destination_prefix, *name);
    if (relation == TargetRelation::Same) {
      // A cut item pasted where it already lies has nothing to do; a copy there becomes a
      // duplicate under a free name.
      if (moving) continue;
      fs::path free = unique_destination_path_avoiding(target, item.is_folder, reservations);
      reservations.insert(free);
      analysis.operations.push_back({std::move(item.path), std::move(free), FileOperationKind::Copy});
      continue;
    }
    // Copying "/d/x/x" into "/d" aims at "/d/x", the folder that holds the source; replacing that
    // folder would take the source with it.
    if (relation == TargetRelation::Inside) {
      return fail(ErrorKind::InvalidInput, "cannot paste an item over a folder that contains it");
    }
    // The target is reserved even when it turns out to be a conflict. With "/p/x" and "/q/x"
    // pasted where "x" exists, the first is the conflict and the second gets a free name below.
    if (reservations.reserve_if_free(target)) {
      if (*target_presence != EntryPresence::Missing) {
        analysis.conflicts.push_back({std::move(item.path), std::move(target), kind});
      } else {
        analysis.operations.push_back({std::move(item.path), std::move(target), kind});
      }
      continue;
    }
    // The name is already promised to queued work or to an earlier item, so a free one is taken
    // without asking.
    fs::path free = unique_destination_path_avoiding(target, item.is_folder, reservations);
    reservations.insert(free);
    analysis.operations.push_back({std::move(item.path), std::move(free), kind});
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
      // Only `reserved` is known here, not the analysis, so names given out since then must be in
      // it for the new name to avoid them.
      const auto reservations = DestinationReservations::from_paths(reserved);
      return FileOperation{
          source, unique_destination_path_avoiding(destination, own_metadata_is_folder(source), reservations), kind};
    }
  }
  // Reached only by a value that is none of the enumerators.
  return std::nullopt;
}

}  // namespace quillmere
