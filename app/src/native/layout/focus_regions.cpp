#include "native/layout/focus_regions.h"

#include <algorithm>
#include <vector>

namespace quillmere::native {

NativeFocusRegion native_next_focus_region(NativeFocusRegion current, bool forward, bool navigation_pane_shown,
                                           bool right_pane_shown) {
  using R = NativeFocusRegion;
  std::vector<R> cycle{R::CommandBar, R::AddressBar};
  if (navigation_pane_shown) cycle.push_back(R::NavigationPane);
  cycle.push_back(R::ItemsView);
  if (right_pane_shown) cycle.push_back(R::PreviewOrDetailsPane);
  auto at = std::find(cycle.begin(), cycle.end(), current);
  if (at == cycle.end()) at = std::find(cycle.begin(), cycle.end(), R::ItemsView);
  const std::size_t index = static_cast<std::size_t>(at - cycle.begin());
  const std::size_t count = cycle.size();
  return cycle[forward ? (index + 1) % count : (index + count - 1) % count];
}

}  // namespace quillmere::native
