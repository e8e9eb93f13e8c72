#pragma once
// The right pane's state: shown or hidden, whether it is the details pane or
// the preview pane, its width, the split between its parts, the text
// preview's font size and the file list's width beside an expanded text
// preview.

#include <optional>
#include <string_view>

#include "native/layout/window_layout.h"

namespace quillmere::native {

struct NativeRightPaneState {
  bool right_pane_visible = false;
  bool right_pane_shows_details = true;  // else the preview pane
  NativePaneExtent right_pane_width{300, 220, 540};
  float preview_details_split_height = 260;
  float preview_text_font_size = 12;  // 11 to 32
  std::optional<float> expanded_text_preview_file_list_width;

  bool preview_pane_shown() const { return right_pane_visible && !right_pane_shows_details; }
  bool details_pane_shown() const { return right_pane_visible && right_pane_shows_details; }

  // The stored flags of the two panes, ASCII case ignored: "true" shows the
  // pane; "false" hides the right pane only while it is that pane; anything
  // else is refused (false).
  bool apply_preview_pane_visible_storage(std::string_view text);
  bool apply_details_pane_visible_storage(std::string_view text);
};

}  // namespace quillmere::native
