#pragma once
// The Locations (This PC) and Network pages' lists: the volume entries in
// their page order, the bounded name search over the pages' roots, the texts
// of a drive tile and the two notices of what the pages cannot show.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/commands/command.h"
#include "native/file_list_locations/volume_space.h"
#include "native/folder_options/folder_options_values.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

// The limits the window uses.
inline constexpr std::size_t native_volume_entry_limit = 64;
inline constexpr std::size_t native_location_search_result_limit = 200;

// The primary root first, then each volume root that is a folder now (links
// followed), in page order; with "hide-empty-drives" on, volumes whose known
// size is 0 are left out (an unknown size stays). Fails only for the primary
// root: its error, or InvalidInput "this pc primary root is not a folder".
Result<std::vector<FileEntry>> native_this_pc_volume_entries_with_options(
    const std::filesystem::path& primary_root, const std::vector<std::filesystem::path>& volume_roots,
    std::size_t limit, const NativeViewOptions& options, const NativeVolumeSpaceLookup& space);

// Page order: folders only, the primary root first, then by lower-case name,
// then by path; repeated paths once; at most `limit`. An empty primary root
// puts nothing first.
std::vector<FileEntry> native_this_pc_volume_entries_for_view(std::vector<FileEntry> entries,
                                                              const std::filesystem::path& primary_root,
                                                              std::size_t limit);

// The network volumes among the mounted ones, by lower-case name, then path;
// repeated paths once; at most `limit`.
std::vector<FileEntry> native_network_volume_entries_for_view(std::vector<NativeMountedVolumeEntry> volumes,
                                                              std::size_t limit);

// The name search of both pages: an empty query lists the roots themselves;
// otherwise a breadth-first walk from all roots at once (each root once)
// within `folder_budget` folders, stopping at `result_limit` matches, ordered
// by root, then path, then name. Hidden and system folders are neither listed
// nor entered unless `settings` include system directories, as in the folder
// search. Reports no errors; a set cancel flag ends the walk early.
std::vector<FileEntry> native_this_pc_search_entries_bounded(const std::vector<std::filesystem::path>& roots,
                                                             std::string_view query, std::size_t result_limit,
                                                             std::size_t folder_budget,
                                                             const NativeFolderOptionsSearchOptions& settings = {},
                                                             const std::atomic<bool>* cancel = nullptr);

struct NativeThisPcDriveDisplayMetadata {
  std::string title;
  std::string capacity_text;
  std::optional<std::string> file_system_type;
  float usage_fraction = 0;
  bool capacity_known = false;
  bool operator==(const NativeThisPcDriveDisplayMetadata&) const = default;
};

// The texts of a drive tile: the title (with " (D:)" when letters are shown
// and one is given), "{free} free of {total}" or "Capacity unavailable", the
// type and the used fraction (0 to 1).
NativeThisPcDriveDisplayMetadata native_this_pc_drive_display_metadata(
    const FileEntry& entry, const std::optional<NativeVolumeSpaceSummary>& space, bool show_drive_letters,
    const std::optional<std::string>& drive_letter);

// The letter of the index-th tile on Locations: "C:" to "Z:", none after.
std::optional<std::string> native_this_pc_drive_letter(std::size_t index);

struct NativeNetworkDiscoveryBoundary {
  NativeQuillmereCommand action_command = NativeCommandKind::MapNetworkDrive;
  std::string title;
  std::string message;
  std::string action_label;
};
NativeNetworkDiscoveryBoundary native_network_discovery_boundary();

struct NativeThisPcMobileDeviceBoundary {
  std::string title;
  std::string message;
  std::string status;
};
NativeThisPcMobileDeviceBoundary native_this_pc_mobile_device_boundary();

}  // namespace quillmere::native
