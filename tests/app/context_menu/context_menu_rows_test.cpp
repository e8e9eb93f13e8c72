#include "native/context_menu/context_menu_rows.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

TEST(ContextMenuRows, AMenuNearAnEdgeOpensTowardsTheInside) {
  const ImVec2 area_min(0, 0);
  const ImVec2 area_max(1000, 700);
  const ImVec2 menu(232, 470);
  struct Case {
    const char* name;
    ImVec2 wanted;
    ImVec2 size;
    ImVec2 placed;
  } cases[] = {
      {"room on both sides", ImVec2(100, 100), menu, ImVec2(100, 100)},
      {"at the right edge: to the left", ImVec2(900, 100), menu, ImVec2(668, 100)},
      {"at the bottom: above", ImVec2(100, 600), menu, ImVec2(100, 130)},
      {"in the corner: left and above", ImVec2(990, 690), menu, ImVec2(758, 220)},
      {"taller than the area: from its top", ImVec2(100, 400), ImVec2(232, 800), ImVec2(100, 0)},
      {"before the area's start", ImVec2(-50, -20), menu, ImVec2(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImVec2 placed = native_menu_top_left_inside(c.wanted, c.size, area_min, area_max);
    EXPECT_FLOAT_EQ(placed.x, c.placed.x);
    EXPECT_FLOAT_EQ(placed.y, c.placed.y);
  }
  EXPECT_FLOAT_EQ(native_context_menu_compact_button_width(5), 44.8f);
  EXPECT_FLOAT_EQ(native_context_menu_compact_icon_box(44.8f), 22);
  EXPECT_FLOAT_EQ(native_context_menu_compact_icon_box(10), 12);
  EXPECT_FLOAT_EQ(native_context_menu_compact_button_width(0), 224);
}

}  // namespace
}  // namespace quillmere::native
