/*
 * Builds the data behind the two pages without drawing: sorted volume lists, the bounded search,
 * and the texts of a drive tile. Both volume lists take the same path, in which names are
 * lowercased once, sorted by name and path, then freed of neighbouring duplicates and cut to a
 * limit. The search instead collects matches during a breadth-first walk and sorts them afterwards
 * by root and path. Paths are compared with paths_equal throughout, and space figures come from
 * the caller's lookup, never from a disk query made here.
 */
#include "native/file_list_locations/this_pc_page_model.h"

#include <algorithm>
#include <limits>

#include "native/file_list/bounded_walk.h"
#include "native/file_list/cell_labels.h"
#include "native/file_list/listing/directory_listing.h"
#include "native/folder_options/search_name_rules.h"
#include "native/formatting_files/display_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "text/hangul.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// Holds the lowercased name beside its entry, so that sorting does not lowercase both names again
// at each comparison.
struct Keyed {
  std::string lower_name;
  FileEntry entry;
};

std::vector<Keyed> keyed_by_lower_name(std::vector<FileEntry> entries) {
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (FileEntry& entry : entries) {
    // Must come before the push_back, which moves the entry and its name away.
    std::string lower = unicode_lower(entry.name);
    keyed.push_back({std::move(lower), std::move(entry)});
  }
  return keyed;
}

// Names that differ only in case compare equal here and are ordered by path. That also brings
// entries with the same name and path next to each other, as unique_up_to requires.
bool name_then_path(const Keyed& a, const Keyed& b) {
  if (a.lower_name != b.lower_name) return a.lower_name < b.lower_name;
  return native_compare_paths_by_components(a.entry.path(), b.entry.path()) < 0;
}

// Drops entries whose path equals the one before, then cuts to the limit.
std::vector<FileEntry> unique_up_to(std::vector<Keyed> keyed, std::size_t limit) {
  std::vector<FileEntry> out;
  for (Keyed& item : keyed) {
    if (out.size() >= limit) break;
    // Looks only at the last entry kept, so the input must be sorted. A skipped duplicate does not
    // count towards the limit: A, A, B with limit 2 gives A, B.
    if (!out.empty() && paths_equal(out.back().path(), item.entry.path())) continue;
    out.push_back(std::move(item.entry));
  }
  return out;
}

}  // namespace

// Puts the primary root first whatever its name, then the others by name. With primary "System",
// the folders "beta", "System" and "Alpha" come out as System, Alpha, beta. An empty primary root
// means plain name order, which the search uses when its query is blank.
std::vector<FileEntry> native_this_pc_volume_entries_for_view(std::vector<FileEntry> entries,
                                                              const fs::path& primary_root, std::size_t limit) {
  std::erase_if(entries, [](const FileEntry& e) { return !e.is_dir; });
  std::vector<Keyed> keyed = keyed_by_lower_name(std::move(entries));
  const bool has_primary = !primary_root.empty();
  // Stable, so entries equal in both name and path keep their given order and the earlier one
  // survives the removal of duplicates.
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    const bool a_first = has_primary && paths_equal(a.entry.path(), primary_root);
    const bool b_first = has_primary && paths_equal(b.entry.path(), primary_root);
    if (a_first != b_first) return a_first;
    return name_then_path(a, b);
  });
  return unique_up_to(std::move(keyed), limit);
}

Result<std::vector<FileEntry>> native_this_pc_volume_entries_with_options(const fs::path& primary_root,
                                                                          const std::vector<fs::path>& volume_roots,
                                                                          std::size_t limit,
                                                                          const NativeViewOptions& options,
                                                                          const NativeVolumeSpaceLookup& space) {
  auto primary = platform::read_path_metadata(primary_root, true);
  // Only the primary root can fail the list, either because it cannot be read or because it is no
  // folder. The volume roots below are skipped in the same cases.
  if (!primary) return fail_errno(primary.error());
  if (primary->type != platform::DirectoryEntryType::Directory) {
    return fail(ErrorKind::InvalidInput, "this pc primary root is not a folder");
  }
  std::vector<FileEntry> entries{native_file_entry_from_path_with_metadata(primary_root, *primary)};
  for (const fs::path& root : volume_roots) {
    // The primary root is in the list already; passing over it here also saves a second read from
    // disk.
    if (paths_equal(root, primary_root)) continue;
    auto metadata = platform::read_path_metadata(root, true);
    if (!metadata || metadata->type != platform::DirectoryEntryType::Directory) continue;
    entries.push_back(native_file_entry_from_path_with_metadata(root, *metadata));
  }
  // Sorted without a limit at first. Cutting here would let empty drives use up places that
  // volumes with content should get.
  entries =
      native_this_pc_volume_entries_for_view(std::move(entries), primary_root, std::numeric_limits<std::size_t>::max());
  if (options.hide_empty_drives && space) {
    std::erase_if(entries, [&](const FileEntry& entry) {
      const std::optional<NativeVolumeSpaceSummary> summary = space(entry.path());
      // Only a known total of zero removes a drive. One whose space is unknown stays, so a slow
      // volume does not vanish from the page. The primary root is judged by the same test.
      return summary && summary->total_bytes == 0;
    });
  }
  if (entries.size() > limit) entries.resize(limit);
  return entries;
}

// Volumes without a mount identity, or whose identity does not name a network file system, are
// dropped. The rest are sorted by the name their entry carries now, so a caller that renames an
// entry must do it first.
std::vector<FileEntry> native_network_volume_entries_for_view(std::vector<NativeMountedVolumeEntry> volumes,
                                                              std::size_t limit) {
  std::vector<FileEntry> entries;
  for (NativeMountedVolumeEntry& volume : volumes) {
    if (!volume.identity) continue;
    if (!native_is_network_volume(volume.identity->file_system_type, volume.identity->mounted_from)) continue;
    entries.push_back(std::move(volume.entry));
  }
  std::vector<Keyed> keyed = keyed_by_lower_name(std::move(entries));
  std::stable_sort(keyed.begin(), keyed.end(), name_then_path);
  return unique_up_to(std::move(keyed), limit);
}

// A blank query lists the roots themselves. Otherwise entries below the roots match when their
// name or whole displayed path contains the query, ignoring case. Cancelling or using up the
// folder budget ends the walk early, and what was found until then is returned as a normal result.
std::vector<FileEntry> native_this_pc_search_entries_bounded(const std::vector<fs::path>& roots, std::string_view query,
                                                             std::size_t result_limit, std::size_t folder_budget,
                                                             const NativeFolderOptionsSearchOptions& settings,
                                                             const std::atomic<bool>* cancel) {
  const std::string needle = unicode_lower(trim_unicode_whitespace(query));
  if (needle.empty()) {
    std::vector<FileEntry> entries;
    for (const fs::path& root : roots) {
      if (Result<FileEntry> entry = native_file_entry_from_path(root)) entries.push_back(std::move(*entry));
    }
    return native_this_pc_volume_entries_for_view(std::move(entries), fs::path(), result_limit);
  }
  // Returns before the walk, which would read folders from disk for a result that has to be empty.
  if (result_limit == 0) return {};

  std::vector<fs::path> unique_roots;
  for (const fs::path& root : roots) {
    // A root given twice would be walked twice and list its matches double. The first one keeps
    // its place, as the order of roots decides the order of results.
    const bool seen =
        std::any_of(unique_roots.begin(), unique_roots.end(), [&](const fs::path& r) { return paths_equal(r, root); });
    if (!seen) unique_roots.push_back(root);
  }

  struct Match {
    std::size_t root_index;
    std::string lower_path;
    std::string lower_name;
    FileEntry entry;
  };
  std::vector<Match> matches;
  (void)native_walk_breadth_first(
      unique_roots, NativeWalkLimits{folder_budget, false, cancel}, [&](NativeWalkEntry& item) -> NativeWalkStep {
        auto metadata = item.reader.metadata_of(item.raw.name);
        if (!metadata) return {};
        const bool is_dir = metadata->type == platform::DirectoryEntryType::Directory;
        // This precedes the name test, so a folder skipped by the search options is not listed as
        // a match either.
        if (is_dir && native_search_should_skip_system_directory(item.raw.name, settings)) return {};
        FileEntry entry = native_file_entry_from_path_with_metadata(item.path(), *metadata);
        std::string lower_name = unicode_lower(entry.name);
        std::string lower_path = unicode_lower(native_path_display_text(entry.path()));
        // The path test makes a folder's name match what lies below it: "photos" finds
        // /Volumes/Photos/a.txt although the file's name does not contain it.
        if (lower_name.find(needle) != std::string::npos || lower_path.find(needle) != std::string::npos) {
          matches.push_back({0, std::move(lower_path), std::move(lower_name), std::move(entry)});
          // Stops at the first `result_limit` matches in walk order. The sort below arranges only
          // these, so they need not be the first ones by path.
          if (matches.size() >= result_limit) return {.stop = true};
        }
        // A folder is queued whether or not it matched, since matches may lie deeper.
        return {.queue = is_dir};
      });

  for (Match& match : matches) {
    // One past the last root stands for "under none of them" and sorts to the end. When roots are
    // nested, the first in the list that contains the entry wins: with / before /Volumes/Usb, a
    // file on Usb belongs to /.
    match.root_index = unique_roots.size();
    for (std::size_t i = 0; i < unique_roots.size(); ++i) {
      if (path_starts_with(match.entry.path(), unique_roots[i])) {
        match.root_index = i;
        break;
      }
    }
  }
  // Groups the results by root, then by lowercased path, so the contents of one root stay together
  // although the walk may have found them in another order.
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    if (a.root_index != b.root_index) return a.root_index < b.root_index;
    if (a.lower_path != b.lower_path) return a.lower_path < b.lower_path;
    return a.lower_name < b.lower_name;
  });
  std::vector<FileEntry> results;
  results.reserve(std::min(matches.size(), result_limit));
  for (Match& match : matches) {
    if (results.size() >= result_limit) break;
    results.push_back(std::move(match.entry));
  }
  return results;
}

NativeThisPcDriveDisplayMetadata native_this_pc_drive_display_metadata(
    const FileEntry& entry, const std::optional<NativeVolumeSpaceSummary>& space, bool show_drive_letters,
    const std::optional<std::string>& drive_letter) {
  NativeThisPcDriveDisplayMetadata metadata;
  // Joins Korean letters stored separately into whole syllables for display. The entry's own name
  // is left as it is.
  metadata.title = precompose_hangul_syllables(entry.name);
  if (show_drive_letters && drive_letter) {
    const std::string_view letter = trim_unicode_whitespace(*drive_letter);
    if (!letter.empty()) {
      const std::string suffix = " (" + std::string(letter) + ")";
      // "Data" with letter "C:" becomes "Data (C:)"; a title that already ends that way is not
      // given the letter twice.
      if (!metadata.title.ends_with(suffix)) metadata.title += suffix;
    }
  }
  // Unknown space returns early with `capacity_known` unset, which tells the tile to draw no bar.
  if (!space) {
    metadata.capacity_text = native_text("drive.capacity_unavailable");
    return metadata;
  }
  const std::string free_text = native_format_capacity_bytes(space->free_bytes);
  const std::string total_text = native_format_capacity_bytes(space->total_bytes);
  metadata.capacity_text = native_format_text("drive.free_of", {{"free", free_text}, {"total", total_text}});
  metadata.file_system_type = space->file_system_type;
  // Guards the division: a total of zero leaves the fraction at its initial value but still counts
  // as known. Otherwise 75 used of 100 gives 0.75, and 120 of 100 is held at 1.0 so the bar cannot
  // overflow.
  if (space->total_bytes > 0) {
    const double fraction = static_cast<double>(space->used_bytes) / static_cast<double>(space->total_bytes);
    metadata.usage_fraction = static_cast<float>(std::min(fraction, 1.0));
  }
  metadata.capacity_known = true;
  return metadata;
}

std::optional<std::string> native_this_pc_drive_letter(std::size_t index) {
  // Index 0 gives "C:" and 23 gives "Z:". From 24 on the alphabet has run out, and the tile goes
  // without a letter.
  if (index >= 24) return std::nullopt;
  return std::string(1, static_cast<char>('C' + index)) + ":";
}

NativeNetworkDiscoveryBoundary native_network_discovery_boundary() {
  // The command kind travels with the texts, so the page can report which command its button
  // stands for without running it.
  return {NativeCommandKind::MapNetworkDrive, native_text("boundary.network_discovery.title"),
          native_text("boundary.network_discovery.message"), native_text("boundary.network_discovery.action")};
}

NativeThisPcMobileDeviceBoundary native_this_pc_mobile_device_boundary() {
  return {native_text("boundary.mobile_devices.title"), native_text("boundary.mobile_devices.message"),
          native_text("boundary.mobile_devices.status")};
}

}  // namespace quillmere::native
