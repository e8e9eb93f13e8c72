/*
 * Checks how a window's width is shared out and how the keyboard moves between the parts. The
 * width decides which side panes show and within which limits, a stored size is clamped to those
 * limits, and the geometry then cuts the window's area into status bar, side panes and workspace.
 * The focus tests take the visible panes as flags and walk two related cycles, one of regions and
 * one of tab stops. The cases are tables of plain values, so nothing is drawn and no state is
 * carried from one case to the next.
 */
#include "native/layout/side_pane_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "native/layout/focus_regions.h"

namespace quillmere::native {
namespace {

// The expected default, minimum and maximum size of one pane; an empty optional of it in a case
// means that the pane must be absent.
struct PaneSizes {
  float start, minimum, maximum;
};

TEST(SidePaneLayout, PanesThatFitTheWidthWithSizesFromIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    NativeRequestedPanes requested;
    float width;
    std::optional<PaneSizes> navigation;
    std::optional<PaneSizes> right;
  };
  // A pane starts at a quarter of the width and may grow to half: 1200 gives 300 and 600. At 560 a
  // quarter is 140, so the start is raised to the minimum of 220, and the maximum is 240 instead
  // of 280, which leaves 320 beside the pane. At 530 the same 320 would leave 210, less than the
  // minimum, and the pane is dropped.
  const Case cases[] = {
      {"both fit", {true, true}, 1200, PaneSizes{300, 160, 600}, PaneSizes{300, 220, 600}},
      {"a quarter of 1600", {true, true}, 1600, PaneSizes{400, 160, 800}, PaneSizes{400, 220, 800}},
      {"the right pane goes first", {true, false}, 700, PaneSizes{175, 160, 350}, std::nullopt},
      {"both asked, only navigation fits", {true, true}, 700, PaneSizes{175, 160, 350}, std::nullopt},
      {"too narrow for any", {true, true}, 400, std::nullopt, std::nullopt},
      {"320 keeps nothing beside it", {true, true}, 320, std::nullopt, std::nullopt},
      {"the right pane alone", {false, true}, 560, std::nullopt, PaneSizes{220, 220, 240}},
      {"the right pane alone, too narrow", {false, true}, 530, std::nullopt, std::nullopt},
      {"no width: the layout's own", {true, true}, nan, PaneSizes{240, 160, 260}, PaneSizes{300, 220, 540}},
      {"zero width: the layout's own", {true, false}, 0, PaneSizes{240, 160, 260}, std::nullopt},
      {"nothing asked", {false, false}, 1600, std::nullopt, std::nullopt},
      {"7680 wide", {true, true}, 7680, PaneSizes{1920, 160, 3840}, PaneSizes{1920, 220, 3840}},
  };
  const NativeSidePaneLayout layout;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto specs = native_responsive_visible_resizable_pane_specs(layout, c.requested, c.width);
    const auto check = [&](const char* id, const std::optional<PaneSizes>& want) {
      const NativeResizablePaneSpec* spec = native_find_pane_spec(specs, id);
      // ASSERT returns from the lambda only, so the other pane is still checked after a failure
      // here. A null spec that was expected passes this line and ends at the return below.
      ASSERT_EQ(spec != nullptr, want.has_value()) << id;
      if (spec == nullptr) {
        return;
      }
      EXPECT_FLOAT_EQ(spec->default_size, want->start) << id;
      EXPECT_FLOAT_EQ(spec->min_size, want->minimum) << id;
      EXPECT_FLOAT_EQ(spec->max_size, want->maximum) << id;
      EXPECT_FALSE(spec->vertical);
      EXPECT_LE(spec->min_size, spec->max_size);
    };
    check(kNavigationPaneSplitId, c.navigation);
    check(kDetailsPreviewSplitId, c.right);
    // With both panes present the navigation pane has to come first in the list.
    if (specs.size() == 2) {
      EXPECT_EQ(specs[0].id, kNavigationPaneSplitId);
    }
  }
}

TEST(SidePaneLayout, AStoredWidthIsClampedToTheFramesLimits) {
  const NativeResizablePaneSpec spec{
      .id = kNavigationPaneSplitId, .default_size = 300, .min_size = 160, .max_size = 600};
  EXPECT_EQ(native_resizable_pane_state_size(std::nullopt, spec), 300);
  EXPECT_EQ(native_resizable_pane_state_size(700, spec), 600);  // a known width sets the maximum
  EXPECT_EQ(native_resizable_pane_state_size(100, spec), 160);
  EXPECT_EQ(native_resizable_pane_state_size(450, spec), 450);
  // Values that cannot be a width are refused here, while an oversized one such as 1e9 passes,
  // because the clamp to the frame's limits deals with it later.
  EXPECT_FALSE(native_stored_pane_width(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(native_stored_pane_width(-4));
  EXPECT_FALSE(native_stored_pane_width(std::numeric_limits<float>::infinity()));
  EXPECT_EQ(native_stored_pane_width(1e9f), 1e9f);
}

TEST(SidePaneLayout, ContentWidthIsTheSmallestUsableCandidate) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN and missing candidates are passed over. When none is usable, as with -5, 0 and nothing,
  // the first one comes back unchanged, so the result itself may be unusable.
  EXPECT_EQ(native_layout_content_width(1200, 1280, 1250), 1200);
  EXPECT_EQ(native_layout_content_width(1200, std::nullopt, 900), 900);
  EXPECT_EQ(native_layout_content_width(nan, 1280, std::nullopt), 1280);
  EXPECT_EQ(native_layout_content_width(-5, 0, std::nullopt), -5);
  // The thickness doubles the given value but does not go below 10: 8 gives 16, while 4 would give
  // 8 and is raised. NaN also ends at 10.
  EXPECT_EQ(native_splitter_thickness(4), 10);
  EXPECT_EQ(native_splitter_thickness(8), 16);
  EXPECT_EQ(native_splitter_thickness(nan), 10);
}

TEST(MainLayoutGeometry, StatusBarAcrossTheBottomPanesAboveIt) {
  const NativeRect area{0, 50, 1200, 850};
  // The extent holds size, minimum and maximum. The status bar takes 34 off the bottom, 850 - 34 =
  // 816, and the right pane is measured from the right edge, 1200 - 320 = 880.
  const NativeMainLayoutGeometry both = native_main_layout_geometry(area, 300, 320, NativePaneExtent{34, 28, 180});
  EXPECT_EQ(both.panes_bottom, 816);
  EXPECT_EQ(both.status_bar, (NativeRect{0, 816, 1200, 850}));
  EXPECT_EQ(both.navigation, (NativeRect{0, 50, 300, 816}));
  EXPECT_EQ(both.right, (NativeRect{880, 50, 1200, 816}));
  EXPECT_EQ(both.workspace, (NativeRect{300, 50, 880, 816}));

  // No status bar: everything reaches the bottom; no side panes: the
  // workspace takes the width.
  const NativeMainLayoutGeometry bare = native_main_layout_geometry(area, std::nullopt, std::nullopt, std::nullopt);
  EXPECT_FALSE(bare.status_bar);
  EXPECT_EQ(bare.workspace, (NativeRect{0, 50, 1200, 850}));

  // A status bar height out of its limits is clamped, then cut to the area.
  EXPECT_EQ(native_main_layout_geometry(area, std::nullopt, std::nullopt, NativePaneExtent{500, 28, 180}).panes_bottom,
            670);
  // The area is only 20 high, less than even the bar's minimum of 28, so the bar takes all of it
  // and the panes end at 0 rather than at a negative position.
  EXPECT_EQ(
      native_main_layout_geometry(NativeRect{0, 0, 400, 20}, std::nullopt, std::nullopt, NativePaneExtent{34, 28, 180})
          .panes_bottom,
      0);
  // Panes wider than the area still leave the workspace a point.
  const NativeMainLayoutGeometry crowded = native_main_layout_geometry(NativeRect{0, 0, 400, 300}, 260, 300, {});
  EXPECT_EQ(crowded.workspace.width(), 1);

  // The splitter is centred on the pane's inner edge, half of its thickness to each side: 300
  // gives 295 to 305. With the last argument false the 320 counts from the right, so the edge is
  // at 880.
  const NativeRect splitter = native_side_pane_splitter_rect(area, 816, 300, 10, true);
  EXPECT_EQ(splitter, (NativeRect{295, 50, 305, 816}));
  EXPECT_EQ(native_side_pane_splitter_rect(area, 816, 320, 10, false), (NativeRect{875, 50, 885, 816}));
}

TEST(FocusRegions, TheCycleSkipsHiddenPanesAndWraps) {
  using R = NativeFocusRegion;
  struct Case {
    R from;
    bool forward, navigation, right;
    R to;
  };
  // For a hidden starting pane the result differs from stepping on from its own place: forward
  // from the hidden navigation pane would reach the Items view, but starting at the Items view it
  // passes the hidden right pane and wraps to the command bar.
  const Case cases[] = {
      {R::CommandBar, true, true, true, R::AddressBar},
      {R::AddressBar, true, true, true, R::NavigationPane},
      {R::AddressBar, true, false, true, R::ItemsView},
      {R::ItemsView, true, true, true, R::PreviewOrDetailsPane},
      {R::ItemsView, true, true, false, R::CommandBar},
      {R::PreviewOrDetailsPane, true, true, true, R::CommandBar},
      {R::CommandBar, false, true, true, R::PreviewOrDetailsPane},
      {R::CommandBar, false, true, false, R::ItemsView},
      // From a pane that was hidden the move starts at the Items view.
      {R::NavigationPane, true, false, false, R::CommandBar},
      {R::PreviewOrDetailsPane, false, true, false, R::NavigationPane},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(native_next_focus_region(c.from, c.forward, c.navigation, c.right), c.to)
        << static_cast<int>(c.from) << (c.forward ? " forward" : " backward");
  }
}

TEST(FocusRegions, TabWalksTheControlsWithTheSearchBoxAfterTheAddressBar) {
  using S = NativeTabStop;
  struct Case {
    S from;
    bool navigation, right;
    S next, previous;  // Tab, Shift+Tab
  };
  // Each row gives both directions, so a wrong order shows up from either side. From the hidden
  // navigation pane the move counts from the Items view: Tab goes to the right pane, and Shift+Tab
  // skips the navigation pane and lands on the search box.
  const Case cases[] = {
      {S::CommandBar, true, true, S::AddressBar, S::PreviewOrDetailsPane},
      {S::AddressBar, true, true, S::SearchBox, S::CommandBar},
      {S::SearchBox, true, true, S::NavigationPane, S::AddressBar},
      {S::NavigationPane, true, true, S::ItemsView, S::SearchBox},
      {S::ItemsView, true, true, S::PreviewOrDetailsPane, S::NavigationPane},
      {S::PreviewOrDetailsPane, true, true, S::CommandBar, S::ItemsView},
      // Hidden panes are passed over.
      {S::SearchBox, false, false, S::ItemsView, S::AddressBar},
      {S::ItemsView, false, false, S::CommandBar, S::SearchBox},
      {S::CommandBar, true, false, S::AddressBar, S::ItemsView},
      // From a pane that was hidden the move starts at the Items view.
      {S::NavigationPane, false, true, S::PreviewOrDetailsPane, S::SearchBox},
      {S::PreviewOrDetailsPane, true, false, S::CommandBar, S::NavigationPane},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.from));
    EXPECT_EQ(native_next_tab_stop(c.from, true, c.navigation, c.right), c.next);
    EXPECT_EQ(native_next_tab_stop(c.from, false, c.navigation, c.right), c.previous);
  }
  // The search box lies in the address bar's row; every region is a stop of its own.
  EXPECT_EQ(native_focus_region_of(S::SearchBox), NativeFocusRegion::AddressBar);
  // Only the way from region to stop and back is checked. Two stops share the address bar's
  // region, so going from stop to region and back cannot keep both apart.
  for (const NativeFocusRegion region :
       {NativeFocusRegion::CommandBar, NativeFocusRegion::AddressBar, NativeFocusRegion::NavigationPane,
        NativeFocusRegion::ItemsView, NativeFocusRegion::PreviewOrDetailsPane}) {
    EXPECT_EQ(native_focus_region_of(native_tab_stop_of(region)), region);
  }
}

}  // namespace
}  // namespace quillmere::native
