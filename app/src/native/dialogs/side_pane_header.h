#pragma once
// The one-line header of the preview and details panes ("Preview",
// "Details").

#include <imgui.h>

#include <string>

namespace quillmere::native {

struct NativeSidePaneHeaderResponse {
  ImGuiID id = 0;  // its accessibility node's
  bool clicked = false;
  bool hovered = false;
  ImVec2 min{};
  ImVec2 max{};
};

inline constexpr float native_side_pane_header_height = 24;
inline constexpr float native_side_pane_header_text_points = 14;
inline constexpr float native_side_pane_header_text_indent = 16;

// The available width (0 when negative or not a number) by 24 points,
// clickable and focusable; the title in 14-point text 16 points from the
// left, centred vertically, cut off at the right edge. Described to
// accessibility as a button labelled with the title.
NativeSidePaneHeaderResponse show_native_side_pane_header(const std::string& title);

}  // namespace quillmere::native
