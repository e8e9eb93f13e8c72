#include "native/context_menu/context_menu_rows.h"

#include <gtest/gtest.h>

#include "native/command_bar/command_bar_items.h"
#include "native/commands/keyboard_shortcut.h"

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

// The menu is as wide as its widest row needs: a label never runs under its
// shortcut, and a menu of short rows keeps its 224 points.
TEST(ContextMenuRows, TheMenuWidensSoNoLabelMeetsItsShortcut) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {800, 600};
  io.DeltaTime = 1.0f / 60;
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
  ImGui::NewFrame();

  using K = NativeCommandKind;
  auto row = [](NativeCommandKind kind, std::string label) {
    NativeContextMenuVisualItem item;
    item.command = kind;
    item.label = std::move(label);
    return item;
  };
  const std::vector<NativeContextMenuVisualItem> short_rows{row(K::Refresh, "Refresh"), row(K::Open, "Open")};
  EXPECT_FLOAT_EQ(native_context_menu_list_width(short_rows), native_context_menu_width);

  struct Case {
    const char* name;
    NativeContextMenuVisualItem item;
  } cases[] = {
      {"a long label with a shortcut", row(K::CopyAsPath, "Copy as path, with every folder name in full")},
      {"a long label without one", row(K::ShowMoreOptions, std::string(60, 'W'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<NativeContextMenuVisualItem> rows = short_rows;
    rows.push_back(c.item);
    const float menu = native_context_menu_list_width(rows);
    EXPECT_GT(menu, native_context_menu_width);
    float shortcut = 0;
    if (auto keys = native_command_keyboard_shortcut(c.item.command)) {
      shortcut = ImGui::CalcTextSize(native_menu_shortcut_text(*keys).c_str()).x + 8;
    }
    // The label starts 52 points in; the shortcut ends 14 from the edge.
    EXPECT_GE(menu - 14 - shortcut, 52 + ImGui::CalcTextSize(c.item.label.c_str()).x);
  }
  ImGui::EndFrame();
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace quillmere::native
