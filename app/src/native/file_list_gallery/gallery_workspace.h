#pragma once
// The Home and Gallery pages of the file workspace, drawn from their
// displayed entries: Home puts the ordinary view of the current view mode
// under its "Recent" heading; Gallery draws its own grid of image tiles sized
// by the preferred icon view mode.
//
// The pages draw and report; they change nothing. The caller passes each
// tile's response on to the file view's response handler (selection, open,
// context menu, drags) and supplies the item pictures.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/file_list/file_view_mode.h"
#include "native/navigation/view_options.h"

namespace quillmere::native {

// What one item of a page did in this frame.
struct NativeWorkspaceItemResponse {
  std::size_t index = 0;  // into the displayed entries
  bool hovered = false;
  bool clicked = false;
  bool double_clicked = false;
  bool secondary_clicked = false;
  bool operator==(const NativeWorkspaceItemResponse&) const = default;
};

// Draws an item's picture into a square of the given side at the cursor
// (the item icon visual); when absent the square is left empty.
using NativeWorkspaceItemVisual = std::function<void(const FileEntry&, float side)>;

struct NativeGalleryGridGeometry {
  float tile_width = 0;
  float tile_height = 0;
  float column_pitch = 0;  // tile width + 14
  float icon_square = 0;
  std::uint32_t columns = 1;
  std::uint32_t rows_per_page = 1;
  std::uint32_t page_size = 1;
  bool operator==(const NativeGalleryGridGeometry&) const = default;
};

// The grid for the preferred icon view mode (small, medium, large or extra
// large icons; any other mode draws large ones) in an area of the given
// width and visible height.
NativeGalleryGridGeometry native_gallery_grid_geometry(NativeFileViewMode preferred_icon_view_mode,
                                                       float available_width, float visible_height);

struct NativeGalleryWorkspace {
  const Result<std::vector<FileEntry>>* entries = nullptr;  // the Gallery's displayed entries
  // No walk has reported yet: the headings alone.
  bool waiting = false;
  std::string_view query;
  NativeFileViewMode preferred_icon_view_mode = NativeFileViewMode::LargeIcons;
  std::span<const std::filesystem::path> selection;
  NativeViewOptions view_options;
  // Cut, or left off the disk by a Git checkout: the name is drawn dimmed.
  std::function<bool(const std::filesystem::path&)> is_dimmed;
  NativeWorkspaceItemVisual visual;
};

struct NativeGalleryWorkspaceFrame {
  // Written to the window's file_list_page_size and file_list_column_count
  // (none when no grid was drawn).
  std::optional<std::uint32_t> page_size;
  std::optional<std::uint32_t> column_count;
  std::vector<NativeWorkspaceItemResponse> responses;
};

// "Gallery", "Images", then the error, the empty text or the grid.
NativeGalleryWorkspaceFrame show_gallery_workspace(const NativeGalleryWorkspace& page);

// "Recent" and a separator, then the entries in the current view mode (the
// ordinary views draw them; an empty Home shows the heading alone).
void show_home_workspace(const std::function<void()>& show_entries_in_view_mode);

// The heading, strong, weak, small and error styles of the pages.
void show_workspace_heading(std::string_view text);
void show_workspace_strong_label(std::string_view text);
void show_workspace_weak_label(std::string_view text);
void show_workspace_small_text(std::string_view text);
void show_workspace_error_label(std::string_view text);

}  // namespace quillmere::native
