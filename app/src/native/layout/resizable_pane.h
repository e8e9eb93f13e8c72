#pragma once
// The splitters of the resizable panes: drag arithmetic, limits, look, and the
// resize-handle node with its increment, decrement and set-value actions.
#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

#include "native/accessibility/accessibility_tree.h"
#include "native/theme/visuals.h"

namespace quillmere::native {

// A side pane or inner split: id text, default size and limits (points), and
// whether its height (vertical) or its width is resized.
struct NativeResizablePaneSpec {
  std::string id;
  float default_size = 0;
  float min_size = 0;
  float max_size = 0;
  bool vertical = false;
};

inline constexpr float native_resizable_pane_step = 10;

struct NativeResizablePaneDrag {
  float size = 0;
  float stroke_width = 1;
  NativeColor stroke_color;
  NativeColor fill_color;  // premultiplied alpha
  bool changed = false;
};

struct NativeResizablePaneLook {
  float stroke_width;
  NativeColor stroke_color;
  NativeColor fill_color;
  bool operator==(const NativeResizablePaneLook&) const = default;
};

// Idle, hovered or dragged (dragged wins); the same in every theme mode.
NativeResizablePaneLook native_resizable_pane_look(bool hovered, bool dragged);

// The label of a splitter's resize handle: the splitter of the navigation
// pane, of the details pane, or of the items view.
std::string native_resizable_pane_accessibility_label(std::string_view pane_id);

// Takes this frame's increment, decrement and set-value (finite number) requests
// addressed to the handle, in order, each from the previous result and clamped;
// gives the final size, or none when no request was taken.
std::optional<float> native_take_resizable_pane_requests(NativeAccessibilityTree& tree, NativeAccessibilityNodeId id,
                                                         float current, float min_size, float max_size);

// One frame of the pure rule: an accessibility result first; else while dragged
// the current size plus the pointer movement times the direction factor,
// clamped (changed even when the movement is zero); else the current size.
NativeResizablePaneDrag native_resizable_pane_frame(float current, float min_size, float max_size,
                                                    float direction_factor, bool hovered, bool dragged,
                                                    float pointer_delta, std::optional<float> requested);

// The splitter in the toolkit: an interaction area over the rectangle with an id
// from the pane id and "manual_resize", its resize-handle node (identifier
// "pane-resize-" and the pane id), the resize cursor while hovered or dragged.
NativeResizablePaneDrag apply_native_resizable_pane_drag(std::string_view pane_id, const ImVec2& min,
                                                         const ImVec2& max, bool vertical, float current,
                                                         float min_size, float max_size, float direction_factor);

// A side pane's remembered size: the stored size when there is one, else the
// default, clamped to the limits.
float native_resizable_pane_state_size(std::optional<float> stored_size, const NativeResizablePaneSpec& spec);

// The window's width in points: the inner width in pixels over the scale
// factor; none without a usable scale factor.
std::optional<float> native_frame_logical_width(std::optional<float> inner_width_pixels, double scale_factor);

}  // namespace quillmere::native
