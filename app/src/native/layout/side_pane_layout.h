#pragma once
// Which side panes fit the window and with which sizes, and where the main
// layout puts the panes, the file workspace and the status bar.

#include <optional>
#include <vector>

#include "native/layout/resizable_pane.h"
#include "native/layout/window_layout.h"
#include "native/theme/focus_indicator.h"

namespace quillmere::native {

inline constexpr const char* kNavigationPaneSplitId = "navigation_tree_split";
inline constexpr const char* kDetailsPreviewSplitId = "details_preview_split";
// The width the file workspace keeps whatever the side panes ask.
inline constexpr float kFileWorkspaceMinimumWidth = 320;

struct NativeSidePaneLayout {
  NativePaneExtent navigation{240, 160, 260};
  NativePaneExtent right{300, 220, 540};
};

struct NativeRequestedPanes {
  bool navigation = false;
  bool right = false;
};

// The requested panes with the layout's own sizes (navigation first).
std::vector<NativeResizablePaneSpec> native_visible_resizable_pane_specs(const NativeSidePaneLayout& layout,
                                                                         NativeRequestedPanes requested);
// The panes that fit beside 320 points of file workspace in a content width
// W, the right pane given up before the navigation pane; sizes derived from W
// (a quarter of it within the minimum and half of it). Without a usable W,
// the requested panes with the layout's own sizes.
std::vector<NativeResizablePaneSpec> native_responsive_visible_resizable_pane_specs(const NativeSidePaneLayout& layout,
                                                                                    NativeRequestedPanes requested,
                                                                                    float content_width);
const NativeResizablePaneSpec* native_find_pane_spec(const std::vector<NativeResizablePaneSpec>& specs, const char* id);

// The content width: the smallest of the candidates that is finite and above
// zero; the first candidate unchanged when none is.
float native_layout_content_width(float available_width, std::optional<float> viewport_width,
                                  std::optional<float> frame_logical_width);

// A pane's splitter: T wide, centred on the pane's inner edge.
NativeRect native_side_pane_splitter_rect(const NativeRect& area, float bottom, float size, float thickness,
                                          bool left_pane);

// The splitter strip: twice the style's grab radius, at least 10 points.
float native_splitter_thickness(float resize_grab_radius);

struct NativeMainLayoutGeometry {
  float panes_bottom = 0;  // B: where the status bar begins
  std::optional<NativeRect> navigation;
  std::optional<NativeRect> right;
  NativeRect workspace;
  std::optional<NativeRect> status_bar;
};

// The panes of the area R: the status bar (its height clamped to its limits,
// then to R) across the whole bottom, the side panes above it at their sizes,
// the workspace between them, at least 1 point wide.
NativeMainLayoutGeometry native_main_layout_geometry(const NativeRect& area, std::optional<float> navigation_size,
                                                     std::optional<float> right_size,
                                                     std::optional<NativePaneExtent> status_bar);

// A stored pane width: kept when finite and above zero, else none (the pane
// opens at its start size); clamping to the frame's limits happens on use.
std::optional<float> native_stored_pane_width(std::optional<float> value);

}  // namespace quillmere::native
