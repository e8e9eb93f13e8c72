/*
 * Draws the Locations and Network pages with Dear ImGui, anew in each frame, and reports what the
 * mouse did to the tiles. Both public page functions go through show_page, which draws the heading
 * and notice, then stops early for a pending, failed or empty list, or else draws one tile per
 * entry. Volumes become drive tiles built from the page model's display metadata; search results
 * become content tiles. Nothing is kept between frames: selection, entries and callbacks come in
 * with the page, and clicks leave in the returned frame for the caller to act on.
 */
#include "native/file_list_locations/locations_workspace.h"

#include <imgui.h>

#include <algorithm>

#include "native/dialogs/dialog_choice_widgets.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/share_names.h"
#include "native/localization/localization.h"
#include "native/theme/visuals.h"
#include "native/toolbar/file_kind_icons.h"
#include "paths/path_parts.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace {

constexpr float kDriveTileHeight = 92.0f;
constexpr float kDriveIconSquare = 96.0f;
constexpr float kContentTileHeight = 68.0f;

// Reads the item submitted last, so it must be called right after the tile's closing EndGroup,
// before anything else is drawn. On the second click of a double click both `clicked` and
// `double_clicked` are true.
NativeWorkspaceItemResponse response_of_last_item(std::size_t index) {
  NativeWorkspaceItemResponse response;
  response.index = index;
  // A pressed Selectable inside the tile becomes ImGui's active item. The flag keeps that from
  // ending the hover of the tile around it, on which the click tests below depend.
  response.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  response.clicked = response.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  response.double_clicked = response.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  response.secondary_clicked = response.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  return response;
}

bool is_selected(std::span<const std::filesystem::path> selection, const std::filesystem::path& path) {
  return std::any_of(selection.begin(), selection.end(),
                     [&](const std::filesystem::path& selected) { return paths_equal(selected, path); });
}

void plain_content_tile(const FileEntry& entry, bool selected, float width, float height) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // Reserves the whole tile as one clickable area; the two text lines are then drawn over it by
  // moving the cursor back. The label after ## is not shown and is the same for each row, so the
  // caller must have pushed an ID of its own.
  ImGui::Selectable("##result", selected, 0, ImVec2(width, height));
  ImGui::SetCursorScreenPos(ImVec2(origin.x + 8, origin.y + 8));
  ImGui::TextUnformatted(native_item_display_name(entry.name.view()).c_str());
  // Text ends its line at the left edge of the window or group, so the indent of 8 has to be set
  // again.
  ImGui::SetCursorScreenPos(ImVec2(origin.x + 8, ImGui::GetCursorScreenPos().y));
  show_workspace_small_text(native_visible_name_text(native_location_text(entry.path())));
  ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + height + ImGui::GetStyle().ItemSpacing.y));
}

enum class Page { ThisPc, Network };

// BeginGroup and PushID need their matching calls on each way out, so the early returns below
// close the group themselves. A new return must do the same.
NativeLocationsWorkspaceFrame show_page(const NativeLocationsWorkspace& page, Page kind) {
  const bool network = kind == Page::Network;
  NativeLocationsWorkspaceFrame frame;
  ImGui::BeginGroup();
  show_workspace_heading(native_text(network ? "location.network" : "location.this_pc"));
  ImGui::Separator();
  // Trimmed as the list's builder trims it, so headings and tiles agree on whether this is a
  // search. While searching, the notices are left out, and with them the button that sets
  // `frame.command`.
  const bool searching = !trim_unicode_whitespace(page.query).empty();
  if (searching) {
    show_workspace_strong_label(native_text("section.search_results"));
  } else if (network) {
    if (show_network_discovery_boundary()) frame.command = native_network_discovery_boundary().action_command;
    show_workspace_strong_label(native_text("section.network_locations"));
  } else {
    show_this_pc_mobile_device_boundary();
    show_workspace_strong_label(native_text("section.devices_and_drives"));
  }

  // Tested before the entries, since a null list is normal while the first scan runs and would
  // otherwise be shown as an error.
  if (page.waiting) {
    ImGui::EndGroup();
    return frame;
  }
  if (page.entries == nullptr || !page.entries->has_value()) {
    // A missing list that nobody is waiting for gives the same error line as a failed one, with an
    // empty detail.
    const std::string error = page.entries != nullptr ? page.entries->error().display_text() : std::string();
    show_workspace_error_label(
        native_format_text(network ? "error.network_unavailable" : "error.this_pc_unavailable", {{"error", error}}));
    ImGui::EndGroup();
    return frame;
  }
  const std::vector<FileEntry>& entries = **page.entries;
  if (entries.empty()) {
    const char* key = network ? (searching ? "empty.network.search_results" : "empty.network.locations")
                              : (searching ? "empty.this_pc.search_results" : "empty.this_pc.local_drives");
    ImGui::TextUnformatted(native_text(key).c_str());
    ImGui::EndGroup();
    return frame;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FileEntry& entry = entries[i];
    const bool selected = is_selected(page.selection, entry.path());
    const float width = native_drive_tile_width(ImGui::GetContentRegionAvail().x);
    // Two volumes may bear the same title, and ImGui derives a Selectable's ID from its label. The
    // index keeps their IDs apart.
    ImGui::PushID(static_cast<int>(i));
    if (searching && page.content_tile) {
      // No response is added here, so `responses` can be shorter than `entries`. Callers must go
      // by a response's index, not by its position in the vector.
      page.content_tile(entry, selected, width, kContentTileHeight);
    } else if (searching) {
      ImGui::BeginGroup();
      plain_content_tile(entry, selected, width, kContentTileHeight);
      ImGui::EndGroup();
      frame.responses.push_back(response_of_last_item(i));
    } else {
      // An absent lookup counts as unknown space, and the tile then says that the capacity is
      // unavailable.
      const std::optional<NativeVolumeSpaceSummary> space =
          page.space ? page.space(entry.path()) : std::optional<NativeVolumeSpaceSummary>();
      // Network tiles never carry a letter.
      const bool letters = !network && page.show_drive_letters;
      // The letter comes from the tile's position in the list: the first is C:, the second D:. It
      // changes when a volume before it appears or goes.
      const NativeThisPcDriveDisplayMetadata metadata = native_this_pc_drive_display_metadata(
          entry, space, letters, network ? std::nullopt : native_this_pc_drive_letter(i));
      NativeWorkspaceItemResponse response =
          show_drive_capacity_entry(entry, selected, metadata, width, page.visual, page.hover_text);
      // The tile reports index 0, as it does not know its place in the list.
      response.index = i;
      frame.responses.push_back(response);
    }
    ImGui::PopID();
  }
  ImGui::EndGroup();
  return frame;
}

}  // namespace

// In an area narrower than 360 the tile keeps 360 and runs past the edge: 300 gives 360, 500 gives
// 500.
float native_drive_tile_width(float available_width) { return std::max(available_width, 360.0f); }

// 80 gives 120, 200 stays 200 and 500 gives 220.
float native_drive_capacity_bar_width(float available_width) {
  return std::min(std::max(available_width, 120.0f), 220.0f);
}

// With type "apfs" and path /Volumes/Data the line reads "apfs - /Volumes/Data". Without a known
// type it is the path alone, with no dash.
std::string native_drive_tile_path_line(const NativeThisPcDriveDisplayMetadata& metadata,
                                        const std::filesystem::path& path) {
  // A share's line gives its address; its name is the tile's first line.
  const std::string shown = native_visible_name_text(native_share_address(path).value_or(native_location_text(path)));
  return metadata.file_system_type ? *metadata.file_system_type + " - " + shown : shown;
}

void show_this_pc_mobile_device_boundary() {
  const NativeThisPcMobileDeviceBoundary boundary = native_this_pc_mobile_device_boundary();
  ImGui::BeginGroup();
  show_workspace_strong_label(boundary.title);
  show_workspace_weak_label(boundary.message);
  show_workspace_weak_label(boundary.status);
  ImGui::EndGroup();
  ImGui::Separator();
}

bool show_network_discovery_boundary() {
  const NativeNetworkDiscoveryBoundary boundary = native_network_discovery_boundary();
  ImGui::BeginGroup();
  show_workspace_strong_label(boundary.title);
  show_workspace_weak_label(boundary.message);
  // A button for the accessibility bridge too, which may press it.
  const bool pressed = native_dialog_body_button(boundary.action_label, true);
  ImGui::EndGroup();
  ImGui::Separator();
  return pressed;
}

std::string native_drive_tile_hover_text(const FileEntry& entry, const NativeWorkspaceHoverText& hover_text) {
  // Both an unset callback and one that returns none lead to the kind's label.
  std::optional<std::string> description = hover_text ? hover_text(entry) : std::nullopt;
  return description ? *description : native_file_icon_for_kind(entry.kind).label;
}

// Places the picture and the text column by absolute positions from `origin`, then goes back and
// lays an empty item over the full tile. The outer group becomes the last item, so the response
// covers picture, text and blank space alike.
NativeWorkspaceItemResponse show_drive_capacity_entry(const FileEntry& entry, bool selected,
                                                      const NativeThisPcDriveDisplayMetadata& metadata, float width,
                                                      const NativeWorkspaceItemVisual& visual,
                                                      const NativeWorkspaceHoverText& hover_text) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::BeginGroup();
  // The picture is taller than the tile: (92 - 96) / 2 is -2, so it starts 2 points above the tile
  // and ends 2 below it.
  ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + (kDriveTileHeight - kDriveIconSquare) / 2));
  if (visual) {
    visual(entry, kDriveIconSquare);
  } else {
    ImGui::Dummy(ImVec2(kDriveIconSquare, kDriveIconSquare));
  }
  const float column_x = origin.x + kDriveIconSquare + ImGui::GetStyle().ItemSpacing.x;
  // At width 360 with a spacing of 8, the column starts 104 in and is 256 wide, which gives the
  // bar its full 220. The max keeps a very narrow tile from producing a negative width.
  const float column_width = std::max(width - (column_x - origin.x), 0.0f);
  ImGui::SetCursorScreenPos(ImVec2(column_x, origin.y + 6));
  ImGui::BeginGroup();
  ImGui::Selectable(metadata.title.c_str(), selected, 0, ImVec2(column_width, 0));
  // The text goes through "%s" because a file name may hold a percent sign, which ImGui would read
  // as a format.
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", native_drive_tile_hover_text(entry, hover_text).c_str());
  ImGui::TextUnformatted(metadata.capacity_text.c_str());
  // No bar is drawn for unknown space, since an empty one would look like an unused drive.
  if (metadata.capacity_known) {
    const NativeWindows11Visuals& visuals = native_current_windows11_visuals();
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, native_imgui_color(visuals.selection_background));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, native_imgui_color(visuals.extreme_background));
    // The empty overlay text suppresses the percentage ImGui would otherwise print on the bar.
    // PlotHistogram, pushed above, is the colour of its filled part.
    ImGui::ProgressBar(metadata.usage_fraction, ImVec2(native_drive_capacity_bar_width(column_width), 12), "");
    ImGui::PopStyleColor(2);
  }
  show_workspace_small_text(native_drive_tile_path_line(metadata, entry.path()));
  ImGui::EndGroup();
  // The tile keeps its full size.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(width, kDriveTileHeight));
  ImGui::EndGroup();
  return response_of_last_item(0);
}

NativeLocationsWorkspaceFrame show_this_pc_workspace(const NativeLocationsWorkspace& page) {
  return show_page(page, Page::ThisPc);
}

NativeLocationsWorkspaceFrame show_network_workspace(const NativeLocationsWorkspace& page) {
  return show_page(page, Page::Network);
}

}  // namespace quillmere::native
