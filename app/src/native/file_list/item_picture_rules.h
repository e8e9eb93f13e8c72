#pragma once
// Which items ask the thumbnail service for a picture, and where a picture,
// its kind badge and the shortcut badge go. Pure: the views draw what these
// give, so the rules are tested without a frame.

#include <cstddef>
#include <cstdint>

#include "model/file_entry.h"
#include "native/file_list/file_view_mode.h"
#include "native/navigation/location_kind.h"
#include "native/theme/focus_indicator.h"

namespace quillmere::native {

class NativeCustomFolderIconAnswers;

// What the window knows of the folder shown, read once a frame.
struct NativeItemPictureContext {
  NativeLocationKind location = NativeLocationKind::Folder;
  bool always_icons = false;  // the folder option "Always show icons, never thumbnails"
  bool application_folder = false;  // the current folder is listed the quick application-folder way
  std::size_t folder_entry_count = 0;
  // Where folders' custom icons are asked; none: the file system each time.
  NativeCustomFolderIconAnswers* folder_icons = nullptr;
};

// The square picture of an icon view, tile or Gallery item (a placeholder
// of a Git checkout never asks).
bool native_item_visual_asks_thumbnail(const FileEntry& entry, bool git_checkout_excluded,
                                       const NativeItemPictureContext& context);

// The 20-point icon of a Details or List row: as above, and outside Home
// an image in a folder of 64 or more entries keeps its kind icon (a text
// file is exempt), which keeps long folders of photos from decoding every
// row they scroll past.
bool native_row_icon_asks_thumbnail(const FileEntry& entry, bool git_checkout_excluded,
                                    const NativeItemPictureContext& context);

// The folder of at least this many entries whose image rows keep their icons.
inline constexpr std::size_t native_row_thumbnail_folder_limit = 64;
// The pixel size a row icon's thumbnail is asked at.
inline constexpr std::uint32_t native_row_icon_thumbnail_pixels = 32;
// A folder's generic icon in a row is asked at this size.
inline constexpr std::uint32_t native_row_icon_folder_pixels = 64;
// Pictures smaller than this (on their longer side) are not drawn in a square.
inline constexpr float native_smallest_item_thumbnail_pixels = 16;

// The small kind badge on a thumbnail: files only, thumbnails allowed, the
// option on, and the window's mode none of Large icons, Extra large icons
// and Tiles (their pictures are large enough to tell the kind).
bool native_thumbnail_shows_kind_badge(const FileEntry& entry, bool always_icons, bool thumbnail_icons,
                                       NativeFileViewMode window_mode);

// The kind badge's square: 18 x min(ratio, 1) points, its bottom-right
// corner 1 point inside the square's.
NativeRect native_thumbnail_kind_badge_rect(const NativeRect& square, float drawing_ratio);

// An overlay image of w x h pixels in a badge: never larger than its own
// size, 2 points free on each side, its aspect kept, centred.
NativeRect native_thumbnail_file_icon_overlay_asset_display_rect(const NativeRect& rect, float width,
                                                                  float height);

// The shortcut badge over an icon's lower-left corner at a scale (clamped
// to 0.7..1.4): 16 points times the scale, 1 point in from the corner.
struct NativeShortcutBadgeGeometry {
  NativeRect badge;
  float corner_radius = 0;  // 3 x scale, whole points
  float font_size = 0;      // the arrow glyph's, when no arrow image is there
};
NativeShortcutBadgeGeometry native_shortcut_badge_geometry(const NativeRect& icon, float scale);

// The built-in icon's pixel size for a square of `side` points: the nearest
// whole number of physical pixels, 1..512.
std::uint32_t native_builtin_icon_pixels(float side, float pixels_per_point);

}  // namespace quillmere::native
