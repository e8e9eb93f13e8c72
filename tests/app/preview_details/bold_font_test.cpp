// The strong text of the information area (its title and section titles) is
// drawn with Inter Bold merged with Noto Sans CJK Bold.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>

#include "native/localization/localization.h"
#include "shell/window_fonts.h"

namespace quillmere::native {
namespace {

TEST(BoldInterfaceFont, ABoldFaceBesideTheRegularOneWithTheSameCharacters) {
  // The faces come from system packages, so a machine without them skips the test rather than
  // failing it.
  if (!std::filesystem::exists("/usr/share/fonts/opentype/inter/Inter-Bold.otf") ||
      !std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc")) {
    GTEST_SKIP() << "the bold faces are not installed";
  }
  std::string titles;
  for (auto language :
       {NativeLanguage::English, NativeLanguage::Korean, NativeLanguage::Japanese, NativeLanguage::SimplifiedChinese}) {
    for (const char* key : {"preview.app.section", "preview.app.security_section"}) {
      // The real section titles are collected in four languages, because the text passed to the
      // loader is what the glyphs are checked against below.
      titles += native_text_for_language(language, key);
    }
  }
  titles += "한글 名前 文件";
  ImFontAtlas atlas;
  const auto fonts = shell::load_interface_fonts_with_bold(atlas, 13, shell::CjkFace::Korean, titles);
  ASSERT_TRUE(fonts.loaded);
  ASSERT_NE(fonts.bold, nullptr);
  // Dear ImGui uses the first font of the atlas by default, so the regular face must be added
  // before the bold one.
  EXPECT_EQ(fonts.regular, atlas.Fonts[0]);
  EXPECT_NE(fonts.bold, fonts.regular);
  const char* at = titles.data();
  const char* end = at + titles.size();
  while (at < end) {
    unsigned c = 0;
    at += ImTextCharFromUtf8(&c, at, end);
    if (c <= 0x20) continue;
    // FindGlyph would return a fallback for a missing character and hide the gap; this variant
    // returns null.
    EXPECT_NE(fonts.bold->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << std::hex << c;
  }
  // Bold letters are wider.
  EXPECT_GT(fonts.bold->FindGlyph('W')->AdvanceX, fonts.regular->FindGlyph('W')->AdvanceX);
}

}  // namespace
}  // namespace quillmere::native
