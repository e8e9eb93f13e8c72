// The title bar's geometry and texts, and the toolbar's items.

#include "native/toolbar/titlebar_controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "native/localization/localization.h"
#include "native/toolbar/tab_bar_icons.h"
#include "native/toolbar/toolbar_navigation.h"

namespace quillmere::native {
namespace {

// Both curves have 18 points, so 17 steps, and run in the same direction. That lets the test
// compare them index by index.
TEST(TitlebarControls, TheMoonIsACrescentBetweenTheArcAndACurveBulgingTowardsIt) {
  const ImVec2 c(100, 50);
  const float s = 17;
  const auto outer = native_titlebar_moon_icon_outer_points(c, s);
  const auto inner = native_titlebar_moon_icon_inner_points(c, s);
  ASSERT_EQ(outer.size(), 18u);
  ASSERT_EQ(inner.size(), 18u);
  // The arc's centre lies 0.7 left of the icon's. Its radius is 0.39 * 17 = 6.63.
  const ImVec2 arc(c.x - 0.7f, c.y);
  for (const ImVec2& p : outer) EXPECT_NEAR(std::hypot(p.x - arc.x, p.y - arc.y), 0.39f * s, 1e-3);
  // Starts below right, ends above right, passes through the left.
  EXPECT_GT(outer.front().x, arc.x);
  EXPECT_GT(outer.front().y, arc.y);
  EXPECT_LT(outer.back().y, arc.y);
  // With an even number of points none falls exactly on the leftmost spot: indices 8 and 9 lie on
  // either side of it, hence the wide tolerance.
  EXPECT_NEAR(outer[9].x, arc.x - 0.39f * s, 0.1f);
  // The inner curve joins the horns and bulges left by 0.22 s at most.
  EXPECT_NEAR(inner.front().x, outer.front().x, 1e-4);
  EXPECT_NEAR(inner.back().y, outer.back().y, 1e-4);
  // Where a straight line between the horns would run. The inner curve is measured from it.
  const float chord_x = (outer.front().x + outer.back().x) / 2;
  // The bulge follows a sine over the 17 steps. At step 8 it is 0.22 * 17 = 3.74 times about
  // 0.996, so close to 3.72.
  EXPECT_NEAR(inner[8].x, chord_x - 0.22f * s * std::sin(3.14159265f * 8 / 17), 1e-2);
  // The ends are left out because the curves meet there. Everywhere between them the crescent must
  // have some width.
  for (std::size_t i = 1; i + 1 < inner.size(); ++i) EXPECT_GT(inner[i].x, outer[i].x) << i;
}

TEST(TitlebarControls, TheLeadingSpaceMakesRoomForTheWindowsButtons) {
  struct Case {
    std::optional<NativeTitlebarWindowButtons> buttons;
    float zoom;
    float space;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The two numbers are added, divided by the zoom and given 8 points more: (12 + 60) / 1 + 8 =
  // 80, and 72 / 2 + 8 = 44. Zero, negative and NaN places can't be used and give the fixed 86.
  const Case cases[] = {
      {std::nullopt, 1, 0},  // the window manager draws them in its frame
      {NativeTitlebarWindowButtons{12, 60}, 1, 80},
      {NativeTitlebarWindowButtons{12, 60}, 2, 44},
      {NativeTitlebarWindowButtons{12, 60}, 0.5f, 80},  // a zoom below 1 counts as 1
      {NativeTitlebarWindowButtons{0, 0}, 1, 86},
      {NativeTitlebarWindowButtons{-20, 5}, 1, 86},
      {NativeTitlebarWindowButtons{nan, 5}, 1, 86},
  };
  for (const Case& c : cases) EXPECT_EQ(native_titlebar_tab_bar_leading_space(c.buttons, c.zoom), c.space);
}

TEST(TitlebarControls, TheBadgeSpeaksOnlyWhileAnUpdateIsUnderWay) {
  using Kind = NativeUpdateState::Kind;
  const NativeUpdateVersion version{1, 2, 33};
  EXPECT_EQ(NativeUpdateState{}.badge_label(), std::nullopt);
  // The expected text comes from the same table as the label, so the check holds in any language.
  EXPECT_EQ((NativeUpdateState{Kind::Available, version, 0}.badge_label()),
            native_format_text("update.badge.available", {{"version", "1.2.33"}}));
  // The third field is the progress in percent, which shows in this label.
  EXPECT_EQ((NativeUpdateState{Kind::Downloading, version, 40}.badge_label()),
            native_format_text("update.badge.downloading", {{"percent", "40"}}));
  EXPECT_EQ((NativeUpdateState{Kind::Restarting, version, 0}.badge_label()), native_text("update.badge.restarting"));
  EXPECT_EQ((NativeUpdateState{Kind::Failed, version, 0}.badge_label()), native_text("update.badge.failed"));
  EXPECT_TRUE((NativeUpdateState{Kind::Failed, version, 0}.badge_clickable()));
  EXPECT_FALSE((NativeUpdateState{Kind::Downloading, version, 0}.badge_clickable()));
}

TEST(Toolbar, TheNavigationItemsFollowTheirFlagsAndRefreshIsAlwaysOn) {
  // The flags stand for back, forward and up, in the order of the items. Refresh has none to pass.
  const auto items = native_toolbar_navigation_items(false, true, false);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].command, NativeCommandKind::Back);
  EXPECT_FALSE(items[0].enabled);
  EXPECT_EQ(items[1].command, NativeCommandKind::Forward);
  EXPECT_TRUE(items[1].enabled);
  EXPECT_FALSE(items[2].enabled);
  EXPECT_EQ(items[3].command, NativeCommandKind::Refresh);
  EXPECT_TRUE(items[3].enabled);
  EXPECT_EQ(items[2].label, native_text("command.up"));

  // Icons are found by the translated label, so the lookup must use the text of the current
  // language. A label that isn't known gives no icon.
  EXPECT_EQ(native_tab_bar_icon_visual(native_text("window.new_tab")),
            (NativeTabBarIconVisual{NativeTabBarIconAssetId::NewTab, ImVec2(30, 28), 22, 1.35f}));
  EXPECT_EQ(native_tab_bar_icon_visual(native_text("window.close_tab")),
            (NativeTabBarIconVisual{NativeTabBarIconAssetId::CloseTab, ImVec2(24, 24), 16, 1.35f}));
  EXPECT_EQ(native_tab_bar_icon_visual("Something else"), std::nullopt);
}

}  // namespace
}  // namespace quillmere::native
