#pragma once
// The Locations (This PC) and Network pages of the file workspace: a notice
// of what this build cannot show, then the volumes as drive tiles (picture,
// title, free space, a bar of the used space, type and path), or the search
// results while the search box holds a query.
//
// The pages draw and report; they change nothing. A tile's space comes from
// a lookup that must never block (the capacity service's last value): a
// hung network volume shows "Capacity unavailable" until it answers.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/file_list_gallery/gallery_workspace.h"
#include "native/file_list_locations/this_pc_page_model.h"
#include "native/file_list_locations/volume_space.h"

namespace quillmere::native {

// A drive tile's width (at least 360 points) and its bar's (120 to 220).
float native_drive_tile_width(float available_width);
float native_drive_capacity_bar_width(float available_width);
// The tile's last line: "{type} - {path}", or the path alone.
std::string native_drive_tile_path_line(const NativeThisPcDriveDisplayMetadata& metadata,
                                        const std::filesystem::path& path);

// A tile's hover text: the entry's pop-up description, or none while pop-up
// descriptions are off (the tile then names the kind of its item).
using NativeWorkspaceHoverText = std::function<std::optional<std::string>(const FileEntry&)>;

struct NativeLocationsWorkspace {
  const Result<std::vector<FileEntry>>* entries = nullptr;  // the page's displayed entries
  // No scan has reported yet: the headings and the notice alone.
  bool waiting = false;
  std::string_view query;
  std::span<const std::filesystem::path> selection;
  bool show_drive_letters = false;  // Locations only
  NativeVolumeSpaceLookup space;    // must not block
  NativeWorkspaceItemVisual visual;
  NativeWorkspaceHoverText hover_text;  // asked only while a title is hovered
  // A search result as a Content-view tile of the given size, which acts on
  // its own clicks and drags (the frame reports no response for it); a plain
  // row with the name and path, whose response the frame reports, when absent.
  std::function<void(const FileEntry&, bool selected, float width, float height)> content_tile;
};

struct NativeLocationsWorkspaceFrame {
  std::vector<NativeWorkspaceItemResponse> responses;
  // The network notice's "Connect to Server..." was pressed: the caller runs
  // its command (MapNetworkDrive).
  std::optional<NativeQuillmereCommand> command;
};

NativeLocationsWorkspaceFrame show_this_pc_workspace(const NativeLocationsWorkspace& page);
NativeLocationsWorkspaceFrame show_network_workspace(const NativeLocationsWorkspace& page);

void show_this_pc_mobile_device_boundary();
// True when its button was pressed.
bool show_network_discovery_boundary();

// One drive tile, 92 points high; gives its response (index 0).
NativeWorkspaceItemResponse show_drive_capacity_entry(const FileEntry& entry, bool selected,
                                                      const NativeThisPcDriveDisplayMetadata& metadata, float width,
                                                      const NativeWorkspaceItemVisual& visual,
                                                      const NativeWorkspaceHoverText& hover_text = {});
// The title's hover text: the pop-up description when there is one, else
// the kind's label ("Folder").
std::string native_drive_tile_hover_text(const FileEntry& entry, const NativeWorkspaceHoverText& hover_text);

}  // namespace quillmere::native
