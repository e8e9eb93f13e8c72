/*
 * Works out the height of the Favorites area, both for layout and after a splitter drag, replacing
 * unusable heights by the minimum before limiting them.
 */
#include "native/navigation_pane/favorites_split.h"

#include <algorithm>
#include <cmath>

namespace quillmere::native {

namespace {

constexpr float kFavoritesReserve = 46;

float usable(float height) { return std::isfinite(height) && height > 0 ? height : kFavoritesSplitMinimum; }

}  // namespace

NativeFavoritesSplit native_favorites_split(float area_height, float splitter_thickness, float stored_height,
                                            bool compact) {
  const float area = std::isfinite(area_height) ? std::max(area_height, 0.0f) : 0.0f;
  if (compact) return {.favorites_height = std::min(kFavoritesHeaderHeight, area), .maximum = 0, .splitter = false};
  // The maximum never falls below the minimum, as std::clamp requires. An area of 400 with a
  // splitter of 6 gives 348, so a stored 500 becomes 348; an area of 100 still gives 112, more
  // than the area itself.
  const float maximum = std::max(area - splitter_thickness - kFavoritesReserve, kFavoritesSplitMinimum);
  return {.favorites_height = std::clamp(usable(stored_height), kFavoritesSplitMinimum, maximum),
          .maximum = maximum,
          .splitter = splitter_thickness > 0};
}

float native_favorites_split_height_after_drag(float height, float maximum) {
  return std::clamp(usable(height), kFavoritesSplitMinimum, std::max(maximum, kFavoritesSplitMinimum));
}

}  // namespace quillmere::native
