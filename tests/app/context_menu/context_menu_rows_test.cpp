#include "native/context_menu/context_menu_rows.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "native/command_bar/command_bar_items.h"
#include "native/commands/keyboard_shortcut.h"
#include "native/localization/language_table.h"
#include "shell/window_fonts.h"
#include "app/support/headless_toolkit.h"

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
  quillmere::testing::prepare_headless_toolkit_io({800, 600});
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
    if (auto keys = native_menu_shortcut_label(c.item.command)) shortcut = ImGui::CalcTextSize(keys->c_str()).x + 8;
    // The label starts 52 points in; the shortcut ends 14 from the edge.
    EXPECT_GE(menu - 14 - shortcut, 52 + ImGui::CalcTextSize(c.item.label.c_str()).x);
  }
  ImGui::EndFrame();
  ImGui::DestroyContext();
}

// A row without an icon texture draws its glyph; none of them is left
// blank because the interface fonts lack its character (undo, redo,
// restore, empty, eject), and Copy, whose glyph no installed font has,
// draws its pictogram.
TEST(ContextMenuRows, EveryRowWithoutAnIconDrawsASymbol) {
  for (const char* font : {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is not installed";
  }
  ImFontAtlas atlas;
  const std::string interface_text =
      std::string(native_language_resource(NativeLanguage::English)) + native_context_menu_glyph_text();
  ASSERT_TRUE(shell::load_interface_fonts(atlas, 15.0f, shell::CjkFace::Japanese, interface_text));
  ImGui::CreateContext(&atlas);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {800, 600};
  io.DeltaTime = 1.0f / 60;
  ImGui::NewFrame();
  ImGui::Begin("menu");

  // Every row of the file list (Undo, Redo and Eject shown, pinned or not),
  // of the Trash and of the two navigation menus.
  const NativeContextMenuState state{.has_selection = true,
                                     .single_item_outside_trash = true,
                                     .single_mounted_volume_selected = true,
                                     .can_undo = true,
                                     .can_redo = true};
  std::vector<NativeContextMenuVisualItem> rows;
  for (const bool pinned : {false, true}) {
    for (auto& row : native_file_list_context_menu_list_visual_items(state, pinned)) rows.push_back(row);
  }
  for (const auto& items : {native_trash_context_menu_items(true, true, true, true, true),
                            native_quick_access_navigation_context_menu_items()}) {
    for (auto& row : native_context_menu_visual_items(items)) rows.push_back(row);
  }
  std::size_t without_icon = 0;
  for (const NativeContextMenuVisualItem& row : rows) {
    if (native_context_menu_list_icon_for(row.command)) continue;
    ++without_icon;
    SCOPED_TRACE(row.label);
    EXPECT_TRUE(native_draw_context_menu_row_symbol(*ImGui::GetWindowDrawList(), row.command.kind, row.glyph,
                                                    ImVec2(100, 100), 16, IM_COL32_WHITE));
  }
  EXPECT_GE(without_icon, 8u);  // New Text Document, Undo, Redo, Eject, Restore, Cut, Restore all, Empty Trash, Copy
  ImGui::End();
  ImGui::EndFrame();
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace quillmere::native
