#pragma once
// How the navigation pane's height below the sections is shared between the
// Favorites and the folder tree.

namespace quillmere::native {

inline constexpr float kFavoritesHeaderHeight = 24;
inline constexpr float kFavoritesSplitMinimum = 112;

struct NativeFavoritesSplit {
  float favorites_height = 0;
  float maximum = 0;      // what the splitter may reach
  bool splitter = false;  // only while Favorites are expanded
};

// Collapsed: the header's 24 points (or less when the area is lower).
// Expanded: the stored height when finite and above zero (else 112), within
// 112 and max(area − splitter − 46, 112).
NativeFavoritesSplit native_favorites_split(float area_height, float splitter_thickness, float stored_height,
                                            bool compact);
// A height back from the splitter, under the same rule.
float native_favorites_split_height_after_drag(float height, float maximum);

}  // namespace quillmere::native
