// The atlas starts without the characters the interface's texts do not use;
// text that needs others (a file name, typed text) asks for them as it is
// drawn, and the next build has them: from the interface fonts' own faces
// first, else from an installed face the font thread finds, emoji in colour.
#include "shell/glyph_demand.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>

#include "shell/font_fallback.h"
#include "shell/text_drawing.h"
#include "shell/window_fonts.h"

namespace quillmere::shell {
namespace {

constexpr ImWchar kDrawnCharacters[] = {0x5199, 0x771F, 0xD55C, 0xAE00, 0x65E5, 0x672C};  // 写真 한글 日本
constexpr ImWchar kThaiKoKai = 0x0E01;     // in neither Inter nor Noto Sans CJK
constexpr ImWchar kPartyPopper = 0x1F389;  // beyond 16 bits
constexpr ImWchar kUnassigned = 0x0378;    // in no font at all
constexpr ImWchar kZeroWidthJoiner = 0x200D;

bool installed(const char* path) { return std::filesystem::exists(path); }

// One frame of the toolkit's widgets and the program's own drawing, all with
// CJK text.
void draw_frame_with_cjk_text() {
  ImGui::NewFrame();
  ImGui::Begin("files");
  ImGui::TextUnformatted("\u5199\u771F 2024");
  static char typed[32] = "\uD55C\uAE00";
  ImGui::InputText("##name", typed, sizeof(typed));
  draw_text(*ImGui::GetWindowDrawList(), ImVec2(10, 10), IM_COL32_WHITE,
            "\u65E5\u672C \u0E01 \U0001F389 \u0378 a\u200Db");
  ImGui::End();
  ImGui::Render();
}

class GlyphDemandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!installed("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc") ||
        !installed("/usr/share/fonts/opentype/inter/Inter-Regular.otf")) {
      GTEST_SKIP() << "Inter or Noto Sans CJK is not installed";
    }
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    reset_glyph_demand();
    ASSERT_TRUE(load_interface_fonts(*io.Fonts, 15, CjkFace::Japanese, "Home"));
  }
  void TearDown() override {
    if (context_ != nullptr) ImGui::DestroyContext(context_);
  }
  static ImFontAtlas& atlas() { return *ImGui::GetIO().Fonts; }
  static const ImFontGlyph* glyph(ImWchar c) { return interface_fonts().regular->FindGlyphNoFallback(c); }

  ImGuiContext* context_ = nullptr;
};

TEST_F(GlyphDemandTest, CharactersDrawnButMissingAreBuiltIntoTheNextAtlas) {
  for (const ImWchar c : kDrawnCharacters) EXPECT_EQ(glyph(c), nullptr);
  EXPECT_FALSE(rebuild_interface_fonts_if_needed(atlas())) << "nothing was drawn yet";

  // A new window's first frame only measures its contents: two frames.
  draw_frame_with_cjk_text();
  draw_frame_with_cjk_text();
  ASSERT_TRUE(interface_glyphs_missing());
  ASSERT_TRUE(rebuild_interface_fonts_if_needed(atlas()));
  EXPECT_FALSE(interface_glyphs_missing());
  EXPECT_EQ(glyph(kThaiKoKai), nullptr) << "not one of the interface fonts' faces: looked for on the font thread";
  EXPECT_EQ(atlas().TexPixelsRGBA32, nullptr) << "monochrome until an emoji is built";
  for (const ImWchar c : kDrawnCharacters) {
    EXPECT_NE(glyph(c), nullptr) << std::hex << c;
    EXPECT_NE(interface_fonts().bold->FindGlyphNoFallback(c), nullptr) << std::hex << c;
  }
  // The joiner is drawn as nothing, without a font.
  ASSERT_NE(glyph(kZeroWidthJoiner), nullptr);
  EXPECT_FALSE(glyph(kZeroWidthJoiner)->Visible);
  EXPECT_EQ(glyph(kZeroWidthJoiner)->AdvanceX, 0);

  // The same text again: nothing new to build while the font thread looks.
  draw_frame_with_cjk_text();
  EXPECT_FALSE(interface_glyphs_missing());

  // A build at another text scale keeps the characters added.
  set_interface_font_scale(1.5f);
  ASSERT_TRUE(rebuild_interface_fonts_if_needed(atlas()));
  EXPECT_NE(glyph(0x65E5), nullptr);
  set_interface_font_scale(1.0f);
}

TEST_F(GlyphDemandTest, OtherScriptsAndEmojiComeFromTheFacesTheFontThreadFinds) {
  if (!installed("/usr/share/fonts/truetype/tlwg/Garuda.ttf") &&
      !installed("/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf")) {
    GTEST_SKIP() << "no Thai face is installed";
  }
  const bool colour_emoji = installed("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  draw_frame_with_cjk_text();
  draw_frame_with_cjk_text();
  rebuild_interface_fonts_if_needed(atlas());
  wait_for_fallback_lookups();
  rebuild_interface_fonts_if_needed(atlas());
  EXPECT_FALSE(fallback_lookups_pending());

  ASSERT_NE(glyph(kThaiKoKai), nullptr);
  EXPECT_NE(interface_fonts().bold->FindGlyphNoFallback(kThaiKoKai), nullptr);
  const ImFontGlyph* emoji = glyph(kPartyPopper);
  ASSERT_NE(emoji, nullptr);
  if (colour_emoji) {
    // Drawn untinted from an RGBA atlas, scaled from the face's bitmap
    // strike (136 pixels) to the text's size.
    EXPECT_TRUE(emoji->Colored);
    EXPECT_NE(atlas().TexPixelsRGBA32, nullptr);
    EXPECT_LE(emoji->Y1 - emoji->Y0, 15 * 1.25f);
    EXPECT_GE(emoji->Y1 - emoji->Y0, 15 * 0.6f);
    EXPECT_LE(emoji->AdvanceX, 15 * 1.5f);
  }
  EXPECT_FALSE(glyph(kThaiKoKai)->Colored);

  // The character no installed face has is the replacement mark, asked for
  // once: drawn again, it builds nothing.
  EXPECT_EQ(glyph(kUnassigned), nullptr);
  const std::vector<char32_t> none = characters_no_face_has();
  EXPECT_EQ(none, std::vector<char32_t>{kUnassigned});
  // The text it is in is shaped all the same once that is known: its glyphs
  // are built once, and drawn again it builds nothing.
  draw_frame_with_cjk_text();
  rebuild_interface_fonts_if_needed(atlas());
  draw_frame_with_cjk_text();
  EXPECT_FALSE(interface_glyphs_missing());
  EXPECT_FALSE(fallback_lookups_pending());
  EXPECT_FALSE(rebuild_interface_fonts_if_needed(atlas()));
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
