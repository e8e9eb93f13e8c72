#pragma once
// The keyboard focus ring every focusable element paints, the focus regions of
// the window with their spoken names, and the dimmed display of item names.
#include <imgui.h>

#include <cstdint>
#include <string>

namespace quillmere::native {

enum class NativeFocusRegion : std::uint8_t {
  CommandBar = 0,
  AddressBar = 1,
  NavigationPane = 2,
  ItemsView = 3,
  PreviewOrDetailsPane = 4,
};

// The localised name of a region; the fifth is the details pane or the preview pane.
std::string native_focus_region_accessibility_label(NativeFocusRegion region, bool details);

struct NativeRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  float width() const { return max_x - min_x; }
  float height() const { return max_y - min_y; }
  bool operator==(const NativeRect&) const = default;
};

inline constexpr float native_focus_ring_width = 2;
inline constexpr float native_focus_ring_radius = 4;

// Where the ring goes: the element grown by 2 points, moved inside the clip
// area shrunk by 2 points (horizontally always when it fits, vertically only
// when that takes at most 4.5 points).
NativeRect native_focus_indicator_rect(const NativeRect& element, const NativeRect& clip);

// Paints the 2-point accent outline, radius 4, outside the ring's edge, when focused.
void paint_native_focus_indicator(ImDrawList& draw_list, const NativeRect& element, bool focused);

// An item name with a dimmed flag (cut, or left off the disk by a git checkout).
struct NativeFileEntryDisplayTextTreatment {
  std::string text;
  bool dimmed = false;

  // The colour to draw the name in: the weak text colour when dimmed.
  ImU32 text_color(const ImGuiStyle& style) const;
};

}  // namespace quillmere::native
