// Every character of the four tables has a glyph in the interface fonts, so no
// text of the window draws as '?'.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <set>
#include <string>

#include "native/localization/language_table.h"
#include "shell/window_fonts.h"

namespace quillmere::native {
namespace {

constexpr NativeLanguage all_languages[] = {NativeLanguage::English, NativeLanguage::Korean, NativeLanguage::Japanese,
                                            NativeLanguage::SimplifiedChinese};

TEST(NativeLanguageTableGlyphs, EveryCharacterHasAGlyph) {
  // The result depends on the fonts of the machine, so without this file the test is skipped, and
  // such a run proves nothing about the glyphs.
  if (!std::filesystem::exists("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")) {
    GTEST_SKIP() << "Noto Sans CJK is not installed";
  }
  // The joined text serves twice: the font loader receives it, then the loop walks it.
  std::string interface_text;
  for (const auto language : all_languages) interface_text += native_language_resource(language);

  ImFontAtlas atlas;
  ASSERT_TRUE(shell::load_interface_fonts(atlas, 15.0f, shell::CjkFace::SimplifiedChinese, interface_text));
  ASSERT_FALSE(atlas.Fonts.empty());
  const ImFont* font = atlas.Fonts[0];

  std::set<unsigned> missing;
  const char* at = interface_text.data();
  const char* end = at + interface_text.size();
  while (at < end) {
    unsigned c = 0;
    // The call returns the bytes it read, so the step is one character, not one byte.
    at += ImTextCharFromUtf8(&c, at, end);
    // Control characters such as a line break draw nothing.
    if (c < 0x20) continue;
    // FindGlyph would answer with the fallback glyph and hide the gap.
    if (font->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) missing.insert(c);
  }
  // The set is sorted, so the code point shown is the lowest one missing.
  EXPECT_TRUE(missing.empty()) << missing.size() << " characters without a glyph, first U+" << std::hex
                               << (missing.empty() ? 0u : *missing.begin());
}

}  // namespace
}  // namespace quillmere::native
