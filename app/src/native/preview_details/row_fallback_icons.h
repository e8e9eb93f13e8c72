#pragma once
// The small pictures drawn where no icon texture serves: a vector icon per
// file kind on a 20 x 20 frame, the page outline they share, and the arrow
// badge of Windows shortcut files.

#include <imgui.h>

#include <optional>
#include <string>

#include "model/file_entry.h"
#include "native/theme/focus_indicator.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

struct NativeFileListRowFallbackIconVisual {
  std::string label;  // the kind's localised name
  ImVec2 frame_size{20, 20};
  ImVec2 body_size;
  NativeColor fill;
  NativeColor stroke;
  NativeColor accent;
  FileKind kind = FileKind::Other;
};

NativeFileListRowFallbackIconVisual native_file_list_row_fallback_icon_visual(FileKind kind);

void paint_native_file_list_row_fallback_icon(ImDrawList& draw, const NativeRect& rect,
                                              const NativeFileListRowFallbackIconVisual& visual);

// The page with its folded corner; gives the rectangle.
NativeRect paint_native_file_list_row_page_icon(ImDrawList& draw, const NativeRect& rect, NativeColor fill,
                                                NativeColor stroke);

struct NativeShortcutOverlayVisual {
  const char* glyph = "\xE2\x86\x97";  // U+2197
  const char* label = "Shortcut overlay";
  ImVec2 size{16, 16};
  NativeColor background{238, 238, 238, 238};
  NativeColor border{158, 162, 168, 255};
  NativeColor glyph_color{28, 34, 42, 255};
  float font_size = 10;
};

// A file (not a folder) whose extension is "lnk" in any letter case.
std::optional<NativeShortcutOverlayVisual> native_shortcut_overlay_visual_for_entry(const FileEntry& entry);

// An image of w x h placed in `rect`: never larger than itself, 2 points
// free on each side, centred.
NativeRect native_thumbnail_file_icon_overlay_asset_display_rect(const NativeRect& rect, float w, float h);

// The badge rectangle at the icon's lower-left corner, 1 point in, 16
// points at scale 1 (the scale clamped to 0.7..1.4).
NativeRect native_shortcut_overlay_badge_rect(const NativeRect& icon, const NativeShortcutOverlayVisual& visual,
                                              float scale);

// The texture of the overlay arrow, when there is one: its id and pixel size.
struct NativeOverlayTexture {
  ImTextureID id = nullptr;
  float width = 0;
  float height = 0;
};

void paint_native_shortcut_overlay(ImDrawList& draw, const NativeRect& icon, const NativeShortcutOverlayVisual& visual,
                                   std::optional<NativeOverlayTexture> texture, float scale);

}  // namespace quillmere::native
