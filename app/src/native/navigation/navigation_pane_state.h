#pragma once
// The navigation pane's state: shown or hidden, its width, the height of its
// favorites part and how each of its sections shows.

#include <array>
#include <cstddef>
#include <string_view>

#include "native/layout/window_layout.h"
#include "native/navigation/navigation_section_mode.h"

namespace quillmere::native {

// The section indexes of navigation_section_modes.
inline constexpr std::size_t kNavigationHomeSection = 0;
inline constexpr std::size_t kNavigationQuickAccessSection = 1;
inline constexpr std::size_t kNavigationLibrariesSection = 2;
inline constexpr std::size_t kNavigationFavoritesSection = 3;

struct NativeNavigationPaneState {
  bool navigation_pane_visible = true;
  NativePaneExtent navigation_pane_width{240, 160, 260};
  float navigation_favorites_split_height = 156;
  // Home, Quick access, Libraries, Favorites.
  std::array<NativeNavigationSectionMode, 4> navigation_section_modes{
      NativeNavigationSectionMode::Expanded, NativeNavigationSectionMode::Expanded,
      NativeNavigationSectionMode::Expanded, NativeNavigationSectionMode::Expanded};

  // The stored flag, ASCII case ignored; anything else is refused (false).
  bool apply_navigation_pane_visible_storage(std::string_view text);
};

}  // namespace quillmere::native
