/*
 * Works out where the keyboard focus goes next, by region and by the finer Tab stops. Both walks
 * build their cycle afresh from the panes shown now, find the current place and step one entry
 * with wraparound, so nothing is kept between calls. The two mappings between regions and stops
 * are not inverses: the search box maps to the address bar's region, which maps back to the
 * address bar's stop.
 */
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
  // The Items view is in the cycle whatever panes are shown, so this second search finds it and
  // the index stays in range.
  if (at == cycle.end()) at = std::find(cycle.begin(), cycle.end(), R::ItemsView);
  const std::size_t index = static_cast<std::size_t>(at - cycle.begin());
  const std::size_t count = cycle.size();
  // Adding count before subtracting keeps the unsigned index from going below zero: with both
  // panes shown, a step back from index 0 is (0 + 5 - 1) % 5 = 4, the right-hand pane.
  return cycle[forward ? (index + 1) % count : (index + count - 1) % count];
}

NativeTabStop native_tab_stop_of(NativeFocusRegion region) {
  switch (region) {
    case NativeFocusRegion::CommandBar: return NativeTabStop::CommandBar;
    case NativeFocusRegion::AddressBar: return NativeTabStop::AddressBar;
    case NativeFocusRegion::NavigationPane: return NativeTabStop::NavigationPane;
    case NativeFocusRegion::ItemsView: return NativeTabStop::ItemsView;
    case NativeFocusRegion::PreviewOrDetailsPane: return NativeTabStop::PreviewOrDetailsPane;
  }
  return NativeTabStop::ItemsView;
}

NativeFocusRegion native_focus_region_of(NativeTabStop stop) {
  switch (stop) {
    case NativeTabStop::CommandBar: return NativeFocusRegion::CommandBar;
    case NativeTabStop::AddressBar:
    case NativeTabStop::SearchBox: return NativeFocusRegion::AddressBar;
    case NativeTabStop::NavigationPane: return NativeFocusRegion::NavigationPane;
    case NativeTabStop::ItemsView: return NativeFocusRegion::ItemsView;
    case NativeTabStop::PreviewOrDetailsPane: return NativeFocusRegion::PreviewOrDetailsPane;
  }
  return NativeFocusRegion::ItemsView;
}

NativeTabStop native_next_tab_stop(NativeTabStop current, bool forward, bool navigation_pane_shown,
                                   bool right_pane_shown) {
  using S = NativeTabStop;
  std::vector<S> cycle{S::CommandBar, S::AddressBar, S::SearchBox};
  if (navigation_pane_shown) cycle.push_back(S::NavigationPane);
  cycle.push_back(S::ItemsView);
  if (right_pane_shown) cycle.push_back(S::PreviewOrDetailsPane);
  auto at = std::find(cycle.begin(), cycle.end(), current);
  if (at == cycle.end()) at = std::find(cycle.begin(), cycle.end(), S::ItemsView);
  const std::size_t index = static_cast<std::size_t>(at - cycle.begin());
  const std::size_t count = cycle.size();
  // With both panes hidden the cycle has four stops. A current stop of NavigationPane then counts
  // as the Items view at index 3, and Tab gives (3 + 1) % 4 = 0, the command bar.
  return cycle[forward ? (index + 1) % count : (index + count - 1) % count];
}

}  // namespace quillmere::native
