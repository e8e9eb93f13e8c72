/*
 * Decides which items ask for a thumbnail and works out badge and icon geometry, without drawing.
 * Both asking rules pass through one shared gate and then add their own exceptions, in an order
 * that matters because the first matching one decides. The geometry functions replace NaN or
 * infinite factors and sizes before using them, so a bad scale or image size does not reach the
 * result; the rectangles passed in are used as given.
 */
#include "native/file_list/item_picture_rules.h"

#include <algorithm>
#include <cmath>

#include "native/preview_details/thumbnail_requests.h"

namespace quillmere::native {

namespace {

// The conditions that no later exception can lift. The cheap flags come first, so the request test
// is skipped when either already says no.
bool may_ask(const FileEntry& entry, bool git_checkout_excluded, const NativeItemPictureContext& context) {
  return !git_checkout_excluded && !context.always_icons && native_should_request_visible_entry_thumbnail(entry, context.folder_icons);
}

float finite_or(float value, float otherwise) { return std::isfinite(value) ? value : otherwise; }

}  // namespace

bool native_item_visual_asks_thumbnail(const FileEntry& entry, bool git_checkout_excluded,
                                       const NativeItemPictureContext& context) {
  if (!may_ask(entry, git_checkout_excluded, context)) return false;
  // In an application folder only packages get pictures, but on the pages
  // that gather items from everywhere.
  const bool page = context.location == NativeLocationKind::Home || context.location == NativeLocationKind::Gallery;
  return native_is_macos_package_entry(entry) || page || !context.application_folder;
}

// Packages and Home are settled before the application folder and the entry limit, so neither
// applies to them. Gallery has no such exemption here, unlike in
// native_item_visual_asks_thumbnail.
bool native_row_icon_asks_thumbnail(const FileEntry& entry, bool git_checkout_excluded,
                                    const NativeItemPictureContext& context) {
  if (!may_ask(entry, git_checkout_excluded, context)) return false;
  if (native_is_macos_package_entry(entry) || context.location == NativeLocationKind::Home) return true;
  if (context.application_folder) return false;
  // The limit counts all the folder's entries, not just its images: an image row still asks at 63
  // entries and stops at 64.
  const bool many_images = !entry.is_dir && entry.kind == FileKind::Image &&
                           context.folder_entry_count >= native_row_thumbnail_folder_limit &&
                           !native_text_preview_supported_for_entry(entry);
  return !many_images;
}

bool native_thumbnail_shows_kind_badge(const FileEntry& entry, bool always_icons, bool thumbnail_icons,
                                       NativeFileViewMode window_mode) {
  if (entry.is_dir || always_icons || !thumbnail_icons) return false;
  return window_mode != NativeFileViewMode::LargeIcons && window_mode != NativeFileViewMode::ExtraLargeIcons &&
         window_mode != NativeFileViewMode::Tiles;
}

NativeRect native_thumbnail_kind_badge_rect(const NativeRect& square, float drawing_ratio) {
  // A ratio of 0.5 gives a side of 9; 2 or NaN gives 18.
  const float side = 18 * std::min(finite_or(drawing_ratio, 1), 1.0f);
  const float right = square.max_x - 1, bottom = square.max_y - 1;
  return {right - side, bottom - side, right, bottom};
}

NativeRect native_thumbnail_file_icon_overlay_asset_display_rect(const NativeRect& rect, float width,
                                                                  float height) {
  // A NaN side is ignored: std::max keeps the other one.
  float longer = 0;
  if (!std::isnan(width)) longer = std::max(longer, width);
  if (!std::isnan(height)) longer = std::max(longer, height);
  // The 4 is the 2 free points on both sides; the floor of 1 keeps room positive in a tiny badge.
  const float room = std::max(std::min(rect.width(), rect.height()) - 4, 1.0f);
  // A 40 x 20 image in a 24-point square has room 20 and factor 0.5, giving 20 x 10. The divisor
  // is at least 1, so an empty image does not divide by zero.
  const float factor = std::min(room, longer) / std::max(longer, 1.0f);
  const float w = finite_or(width, 0) * factor, h = finite_or(height, 0) * factor;
  const float cx = (rect.min_x + rect.max_x) / 2, cy = (rect.min_y + rect.max_y) / 2;
  return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

NativeShortcutBadgeGeometry native_shortcut_badge_geometry(const NativeRect& icon, float scale) {
  // NaN must be replaced before the clamp, which would let it through. At the upper limit of 1.4
  // the side is 22.4, the radius 4 and the font size 14.
  const float s = std::clamp(finite_or(scale, 1), 0.7f, 1.4f);
  const float side = 16 * s;
  NativeShortcutBadgeGeometry geometry;
  // Y grows downward, so the lower-left corner is min_x with max_y.
  geometry.badge = {icon.min_x + 1, icon.max_y - 1 - side, icon.min_x + 1 + side, icon.max_y - 1};
  geometry.corner_radius = std::min(std::round(3 * s), 255.0f);
  geometry.font_size = 10 * s;
  return geometry;
}

std::uint32_t native_builtin_icon_pixels(float side, float pixels_per_point) {
  const float pixels = std::round(finite_or(side, 1) * finite_or(pixels_per_point, 1));
  // Clamped before the cast, because converting a negative or too large float to an unsigned
  // integer is undefined. A side of 20 at 1.5 pixels per point gives 30.
  return static_cast<std::uint32_t>(std::clamp(pixels, 1.0f, 512.0f));
}

}  // namespace quillmere::native
