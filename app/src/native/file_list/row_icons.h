#pragma once
// The 20-point icon in front of a name in the Details rows: a picture from a
// texture source when one has it (thumbnails and icon textures plug in
// here), else the kind's drawn icon with its body, outline and accent, and
// the shortcut arrow over a ".lnk" file.

#include <imgui.h>

#include <optional>

#include "model/file_entry.h"
#include "native/theme/focus_indicator.h"
#include "native/theme/visuals.h"
#include "native/toolbar/widget_response.h"

namespace quillmere::native {

// At 100 %; the icon grows with the text scale.
inline constexpr float native_row_icon_box = 20;
// The box at a scale (1 to 2).
float native_row_icon_box_at(float scale);

// The drawn icon of a kind: its body size in points and three colours.
struct NativeRowIconVisual {
  float body_width = 16;
  float body_height = 18;
  NativeColor fill;
  NativeColor outline;
  NativeColor accent;
};
NativeRowIconVisual native_row_icon_visual(FileKind kind);

// A file (not a folder) whose extension is "lnk" in any case.
bool native_row_icon_shows_shortcut_overlay(const FileEntry& entry);
// What the shortcut badge is drawn on, so that no link looks like the item it
// points to: such a file, a symbolic link (file or folder) and an alias file.
bool native_row_icon_shows_link_overlay(const FileEntry& entry);

// A picture for an entry's icon, drawn in the 18-point square in the box's
// middle. Sources that need the GPU implement it; the drawn icons need none.
struct NativeRowIconTexture {
  ImTextureID texture = nullptr;
  float width = 0;   // the image's pixels, for its aspect
  float height = 0;
  ImU32 tint = IM_COL32_WHITE;
};
class NativeRowIconTextureSource {
 public:
  virtual ~NativeRowIconTextureSource() = default;
  virtual std::optional<NativeRowIconTexture> texture_for(const FileEntry& entry) = 0;
  // The shortcut badge's arrow; none: the arrow glyph.
  virtual std::optional<NativeIconTexture> shortcut_overlay() { return std::nullopt; }
};

// The badge scale of a row's 20-point icon.
inline constexpr float native_row_icon_shortcut_scale = 5.0f / 11;

// Paints the kind's drawn icon (and the shortcut arrow) in the box at `min`,
// at the frame's text scale.
void paint_native_row_icon(ImDrawList& draw, ImVec2 min, const FileEntry& entry);
// The shortcut badge over the lower-left corner of an icon's rectangle at a
// scale (see native_shortcut_badge_geometry): the arrow image (tinted),
// else the arrow glyph, on a light square.
void paint_native_shortcut_overlay(ImDrawList& draw, const NativeRect& icon, float scale,
                                   const std::optional<NativeIconTexture>& arrow = std::nullopt);
// The row icon in the box at `min` without taking it as an item: the
// source's picture when it has one, else the drawn icon; the arrow of a
// shortcut over either.
void paint_file_row_icon_with(ImDrawList& draw, ImVec2 min, const FileEntry& entry,
                              NativeRowIconTextureSource* source);

// Takes exactly 20 x 20 points (at 100 %) that sense clicks and drags (hidden from
// assistive technology) and draws the icon there: the source's picture when
// it has one, else the drawn icon. The area is the last item for the caller;
// gives whether a press on it was released over it.
bool show_file_row_icon(const FileEntry& entry, NativeRowIconTextureSource* source);

}  // namespace quillmere::native
