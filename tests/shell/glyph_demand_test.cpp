// The atlas starts without the CJK characters the interface's texts do not
// use; text that needs others (a file name, typed text) asks for them as it is
// drawn, and the next build has them.
#include "shell/glyph_demand.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>

#include "shell/window_fonts.h"

namespace quillmere::shell {
namespace {

constexpr ImWchar kDrawnCharacters[] = {0x5199, 0x771F, 0xD55C, 0xAE00, 0x65E5, 0x672C};  // 写真 한글 日本
constexpr ImWchar kThaiKoKai = 0x0E01;  // in neither Inter nor Noto Sans CJK

// One frame of the toolkit's widgets and direct drawing, all with CJK text.
void draw_frame_with_cjk_text() {
  ImGui::NewFrame();
  ImGui::Begin("files");
  ImGui::TextUnformatted("写真 2024");
  static char typed[32] = "한글";
  ImGui::InputText("##name", typed, sizeof(typed));
  ImGui::GetWindowDrawList()->AddText(ImVec2(10, 10), IM_COL32_WHITE, "日本 \xE0\xB8\x81 \xF0\x9F\x98\x80");
  ImGui::End();
  ImGui::Render();
}

TEST(GlyphDemand, CharactersDrawnButMissingAreBuiltIntoTheNextAtlas) {
  if (!std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc") ||
      !std::filesystem::exists("/usr/share/fonts/opentype/inter/Inter-Regular.otf")) {
    GTEST_SKIP() << "Inter or Noto Sans CJK is not installed";
  }
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(800, 600);
  reset_glyph_demand();
  ASSERT_TRUE(load_interface_fonts(*io.Fonts, 15, CjkFace::Japanese, "Home"));
  for (const ImWchar c : kDrawnCharacters) EXPECT_EQ(interface_fonts().regular->FindGlyphNoFallback(c), nullptr);
  EXPECT_FALSE(rebuild_interface_fonts_if_needed(*io.Fonts)) << "nothing was drawn yet";

  // A new window's first frame only measures its contents: two frames.
  draw_frame_with_cjk_text();
  draw_frame_with_cjk_text();
  ASSERT_TRUE(interface_glyphs_missing());
  ASSERT_TRUE(rebuild_interface_fonts_if_needed(*io.Fonts));
  EXPECT_FALSE(interface_glyphs_missing());
  for (const ImWchar c : kDrawnCharacters) {
    EXPECT_NE(interface_fonts().regular->FindGlyphNoFallback(c), nullptr) << std::hex << c;
    EXPECT_NE(interface_fonts().bold->FindGlyphNoFallback(c), nullptr) << std::hex << c;
  }
  EXPECT_EQ(interface_fonts().regular->FindGlyphNoFallback(kThaiKoKai), nullptr);

  // The same text again, the character no font has among it: no more builds.
  draw_frame_with_cjk_text();
  EXPECT_FALSE(interface_glyphs_missing());
  EXPECT_FALSE(rebuild_interface_fonts_if_needed(*io.Fonts));

  // A build at another text scale keeps the characters added.
  set_interface_font_scale(1.5f);
  ASSERT_TRUE(rebuild_interface_fonts_if_needed(*io.Fonts));
  EXPECT_NE(interface_fonts().regular->FindGlyphNoFallback(0x65E5), nullptr);
  set_interface_font_scale(1.0f);
  ImGui::DestroyContext(context);
}

TEST(GlyphDemand, TextOfAnotherAtlasAsksForNothing) {
  if (!std::filesystem::exists("/usr/share/fonts/opentype/inter/Inter-Regular.otf")) {
    GTEST_SKIP() << "Inter is not installed";
  }
  ImFontAtlas interface_atlas;
  ASSERT_TRUE(load_interface_fonts(interface_atlas, 15, CjkFace::Japanese, "Home"));
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(800, 600);
  reset_glyph_demand();
  // The toolkit's own font, not the interface fonts.
  io.Fonts->AddFontDefault();
  io.Fonts->Build();
  draw_frame_with_cjk_text();
  EXPECT_FALSE(interface_glyphs_missing());
  ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace quillmere::shell
