/*
 * Decides which side panes fit a content width and how wide each may be, then turns chosen sizes
 * into rectangles. The spec functions build a list with navigation ahead of the right pane; the
 * responsive one first drops panes that do not fit, then replaces their default and maximum sizes.
 * The geometry functions take sizes as given and do not clamp pane widths, so a remembered or
 * dragged width has to be brought within the spec's limits beforehand. Nothing here keeps state.
 */
#include "native/layout/side_pane_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quillmere::native {

namespace {

NativeResizablePaneSpec spec_of(const char* id, const NativePaneExtent& extent) {
  return {.id = id,
          .default_size = extent.start,
          .min_size = extent.minimum,
          .max_size = extent.maximum,
          .vertical = false};
}

// A quarter of W, at least the minimum, at most half of W (or the minimum).
float base_width(float content_width, float minimum) {
  // The upper bound is raised to the minimum because std::clamp needs its low bound not to exceed
  // its high one. With W = 240 and a minimum of 160, half of W is 120, so both bounds become 160
  // and the result is 160.
  return std::clamp(content_width / 4, minimum, std::max(content_width / 2, minimum));
}

}  // namespace

std::vector<NativeResizablePaneSpec> native_visible_resizable_pane_specs(const NativeSidePaneLayout& layout,
                                                                         NativeRequestedPanes requested) {
  std::vector<NativeResizablePaneSpec> specs;
  if (requested.navigation) specs.push_back(spec_of(kNavigationPaneSplitId, layout.navigation));
  if (requested.right) specs.push_back(spec_of(kDetailsPreviewSplitId, layout.right));
  return specs;
}

std::vector<NativeResizablePaneSpec> native_responsive_visible_resizable_pane_specs(const NativeSidePaneLayout& layout,
                                                                                    NativeRequestedPanes requested,
                                                                                    float width) {
  // The finite test comes first because NaN would pass the comparison with zero and then spoil
  // every size below.
  if (!std::isfinite(width) || width <= 0) return native_visible_resizable_pane_specs(layout, requested);
  const float available = width - kFileWorkspaceMinimumWidth;
  if (available <= 0) return {};
  const float nmin = layout.navigation.minimum;
  const float dmin = layout.right.minimum;

  NativeRequestedPanes shown;
  if (requested.navigation && requested.right) {
    // Both panes stay only if navigation at its base width leaves the right pane its minimum. With
    // the default extents, W = 700 leaves 380 points, less than 175 + 220, so navigation stays
    // alone; W = 800 leaves 480, enough for 200 + 220. If even navigation's minimum does not fit,
    // neither pane is shown.
    if (available < base_width(width, nmin) + dmin) {
      shown.navigation = available >= nmin;
    } else {
      shown = {true, true};
    }
  } else if (requested.navigation) {
    shown.navigation = available >= nmin;
  } else if (requested.right) {
    shown.right = available >= dmin;
  }

  std::vector<NativeResizablePaneSpec> specs = native_visible_resizable_pane_specs(layout, shown);
  // The indexes below rely on navigation being pushed before the right pane, and on both being
  // present.
  if (shown.navigation && shown.right) {
    const float span = std::max({available, 0.0f, nmin + dmin});
    NativeResizablePaneSpec& navigation = specs[0];
    // Each maximum leaves room for the other pane's minimum, not for its present size. W = 1000
    // gives a span of 680, so navigation may grow to min(500, 680 - 220) = 460 and the right pane
    // to min(500, 680 - 160) = 500.
    navigation.max_size = std::max(std::min(std::max(width / 2, nmin), span - dmin), nmin);
    navigation.default_size = std::min(base_width(width, nmin), navigation.max_size);
    NativeResizablePaneSpec& right = specs[1];
    right.max_size = std::max(std::min(std::max(width / 2, dmin), span - nmin), dmin);
    // The right default also has to fit in what navigation's default leaves. That rest is never
    // below dmin, since navigation's maximum already held dmin back, so the two defaults together
    // stay within the span.
    right.default_size =
        std::max(std::min({base_width(width, dmin), right.max_size, span - navigation.default_size}), dmin);
  } else {
    for (NativeResizablePaneSpec& spec : specs) {
      const float span = std::max(available, 0.0f);
      spec.max_size = std::max(std::min(std::max(width / 2, spec.min_size), span), spec.min_size);
      spec.default_size = std::min(base_width(width, spec.min_size), spec.max_size);
    }
  }
  return specs;
}

const NativeResizablePaneSpec* native_find_pane_spec(const std::vector<NativeResizablePaneSpec>& specs,
                                                     const char* id) {
  for (const NativeResizablePaneSpec& spec : specs) {
    // Compares the text, not the pointers. The result points into the caller's vector and is valid
    // only while that vector lives and is not modified.
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

float native_layout_content_width(float available_width, std::optional<float> viewport_width,
                                  std::optional<float> frame_logical_width) {
  std::optional<float> best;
  for (std::optional<float> candidate : {std::optional<float>(available_width), viewport_width, frame_logical_width}) {
    if (!candidate || !std::isfinite(*candidate) || *candidate <= 0) continue;
    if (!best || *candidate < *best) best = candidate;
  }
  return best.value_or(available_width);
}

NativeRect native_side_pane_splitter_rect(const NativeRect& area, float bottom, float size, float thickness,
                                          bool left_pane) {
  // The size is measured from the outer edge of the pane's own side. In an area from 0 to 1000
  // with size 250 and thickness 10, the left splitter covers 245 to 255 and the right one 745 to
  // 755.
  const float centre = left_pane ? area.min_x + size : area.max_x - size;
  return {centre - thickness / 2, area.min_y, centre + thickness / 2, bottom};
}

float native_splitter_thickness(float resize_grab_radius) {
  const float doubled = resize_grab_radius * 2;
  // Testing the doubled value also catches a finite radius that overflows when doubled.
  return std::isfinite(doubled) ? std::max(doubled, 10.0f) : 10.0f;
}

NativeMainLayoutGeometry native_main_layout_geometry(const NativeRect& area, std::optional<float> navigation_size,
                                                     std::optional<float> right_size,
                                                     std::optional<NativePaneExtent> status_bar) {
  NativeMainLayoutGeometry geometry;
  geometry.panes_bottom = area.max_y;
  if (status_bar) {
    const float height = std::min(std::clamp(status_bar->start, status_bar->minimum, status_bar->maximum),
                                  std::max(area.height(), 0.0f));
    geometry.panes_bottom = area.max_y - height;
    geometry.status_bar = NativeRect{area.min_x, geometry.panes_bottom, area.max_x, area.max_y};
  }
  const float bottom = geometry.panes_bottom;
  if (navigation_size) geometry.navigation = NativeRect{area.min_x, area.min_y, area.min_x + *navigation_size, bottom};
  if (right_size) geometry.right = NativeRect{area.max_x - *right_size, area.min_y, area.max_x, bottom};
  const float left = area.min_x + navigation_size.value_or(0);
  // The side panes are not shrunk when they ask for too much; only the workspace edge gives way.
  // In an area from 0 to 400 with panes of 250 and 200, the workspace runs from 250 to 251.
  const float right = std::max(area.max_x - right_size.value_or(0), left + 1);
  geometry.workspace = NativeRect{left, area.min_y, right, bottom};
  return geometry;
}

std::optional<float> native_stored_pane_width(std::optional<float> value) {
  if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
  return value;
}

}  // namespace quillmere::native
