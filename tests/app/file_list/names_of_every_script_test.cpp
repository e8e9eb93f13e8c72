// A folder whose names are written in more than thirty scripts and with
// emoji (flags, skin tones, joined sequences), drawn in Details and Large
// icons in headless frames until the atlas settles: every character of the
// scripts comes from a face (the interface fonts' own, or one the font
// thread found), and every emoji is a glyph of its own, in colour where
// the colour face is installed.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app/window_test_support.h"
#include "app/support/headless_toolkit.h"
#include "core/support/temp_folder.h"
#include "shell/display_text.h"
#include "shell/font_fallback.h"
#include "shell/glyph_demand.h"
#include "shell/window_fonts.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;

// One name per script (the Debian font of each is installed by the set-up).
const char* const kScriptNames[] = {
    "Caf\u00E9 d\u00E9j\u00E0 vu.txt",                             // Latin with accents
    "Ti\u1EBFng Vi\u1EC7t.txt",                                    // Vietnamese
    "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC.txt",        // Greek
    "\u0420\u0443\u0441\u0441\u043A\u0438\u0439.txt",              // Cyrillic
    "\u0540\u0561\u0575\u0565\u0580\u0565\u0576.txt",              // Armenian
    "\u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8.txt",              // Georgian
    "\u05E2\u05D1\u05E8\u05D9\u05EA.txt",                          // Hebrew
    "\u062A\u0642\u0631\u064A\u0631.pdf",                          // Arabic
    "\u067E\u0631\u0648\u0646\u062F\u0647.txt",                    // Persian
    "\u0723\u0718\u072A\u071D\u071D\u0710.txt",                    // Syriac
    "\u078B\u07A8\u0788\u07AC\u0780\u07A8.txt",                    // Thaana
    "\u0939\u093F\u0928\u094D\u0926\u0940.txt",                    // Devanagari
    "\u09AC\u09BE\u0982\u09B2\u09BE.txt",                          // Bengali
    "\u0A2A\u0A70\u0A1C\u0A3E\u0A2C\u0A40.txt",                    // Gurmukhi
    "\u0A97\u0AC1\u0A9C\u0AB0\u0ABE\u0AA4\u0AC0.txt",              // Gujarati
    "\u0B13\u0B21\u0B3C\u0B3F\u0B06.txt",                          // Oriya
    "\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD.txt",                          // Tamil
    "\u0C24\u0C46\u0C32\u0C41\u0C17\u0C41.txt",                    // Telugu
    "\u0C95\u0CA8\u0CCD\u0CA8\u0CA1.txt",                          // Kannada
    "\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02.txt",                    // Malayalam
    "\u0DC3\u0DD2\u0D82\u0DC4\u0DBD.txt",                          // Sinhala
    "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22.txt",              // Thai
    "\u0E9E\u0EB2\u0EAA\u0EB2\u0EA5\u0EB2\u0EA7.txt",              // Lao
    "\u1797\u17B6\u179F\u17B6\u1781\u17D2\u1798\u17C2\u179A.txt",  // Khmer
    "\u1019\u103C\u1014\u103A\u1019\u102C.txt",                    // Myanmar
    "\u12A0\u121B\u122D\u129B.txt",                                // Ethiopic
    "\u13E3\u13B3\u13A9.txt",                                      // Cherokee
    "\u1403\u14C4\u1483\u144E\u1450\u1466.txt",                    // Canadian syllabics
    "\u182E\u1823\u1829\u182D\u1823\u182F.txt",                    // Mongolian
    "\uD55C\uAD6D\uC5B4.txt",                                      // Hangul
    "\u3072\u3089\u304C\u306A \u30AB\u30BF\u30AB\u30CA.txt",       // Kana
    "\u7B80\u4F53\u4E2D\u6587.txt",                                // Han, simplified
    "\u7E41\u9AD4\u4E2D\u6587.txt",                                // Han, traditional
    "\u2D5C\u2D49\u2D3C\u2D49\u2D4F\u2D30\u2D56.txt",              // Tifinagh
};

// Emoji, among them flags (regional indicators, and England's with tags),
// skin tones and sequences joined by U+200D.
const char* const kEmojiNames[] = {
    "\U0001F389 party.txt",
    "\U0001F4C1 Projects",
    "\U0001F600.txt",
    "\U0001F680 launch.md",
    "\u2764\uFE0F love.txt",
    "\U0001F44D\U0001F3FD ok.txt",
    "\U0001F469\u200D\U0001F4BB work.txt",
    "\U0001F468\u200D\U0001F469\u200D\U0001F467 family.jpg",
    "\U0001F1EF\U0001F1F5 Japan.txt",
    "\U0001F1FA\U0001F1E6 Ukraine.txt",
    "\U0001F1E7\U0001F1F7 Brasil.txt",
    "\U0001F3F3\uFE0F\u200D\U0001F308 pride.png",
    "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F England.txt",
    "\U0001F30D world.txt",
    "\U0001F355 pizza.txt",
    "\U0001F40D snake.py",
    "\u2615 coffee.txt",
    "\u2B50 star.txt",
    "\U0001F3B5 music.mp3",
    "\U0001F525 hot.txt",
    "\u2705 done.txt",
    "\U0001F9EA test.txt",
};

std::vector<char32_t> characters_of(std::string_view text) {
  std::vector<char32_t> characters;
  for (std::size_t at = 0; at < text.size();) {
    unsigned int c = 0;
    at += static_cast<std::size_t>(ImTextCharFromUtf8(&c, text.data() + at, text.data() + text.size()));
    if (c >= 0x80) characters.push_back(c);
  }
  return characters;
}

class NamesOfEveryScript : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/share/fonts/opentype/inter/Inter-Regular.otf") ||
        !fs::exists("/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf")) {
      GTEST_SKIP() << "the set-up's fonts are not installed";
    }
    context_ = ImGui::CreateContext();
    shell::reset_glyph_demand();
    shell::load_interface_fonts_with_bold(*ImGui::GetIO().Fonts, 15, shell::CjkFace::Japanese, "Name Type Size");
    quillmere::testing::prepare_headless_toolkit_io({1400, 2600});
    for (const char* name : kScriptNames) temp_.file(name, "x");
    for (const char* name : kEmojiNames) temp_.file(name, "x");
    app_ = testing::app_on(temp_.path());
  }
  void TearDown() override {
    if (context_ != nullptr) ImGui::DestroyContext(context_);
  }

  void frame() {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("workspace", nullptr, ImGuiWindowFlags_NoDecoration);
    app_->show_file_workspace(raised_);
    ImGui::End();
    ImGui::Render();
  }

  // Frames, each followed by the build the window would make before the
  // next one, until a frame asks for nothing new.
  void draw_until_settled() {
    for (int round = 0; round < 12; ++round) {
      frame();
      frame();
      shell::wait_for_fallback_lookups();
      if (!shell::rebuild_interface_fonts_if_needed(*ImGui::GetIO().Fonts) && !shell::fallback_lookups_pending()) {
        return;
      }
    }
    ADD_FAILURE() << "the atlas did not settle";
  }

  quillmere::testing::TempFolder temp_;
  std::unique_ptr<NativeQuillmereApp> app_;
  std::vector<NativeQuillmereCommand> raised_;
  ImGuiContext* context_ = nullptr;
};

TEST_F(NamesOfEveryScript, EveryCharacterIsDrawnFromAFaceInDetailsAndLargeIcons) {
  for (const NativeFileViewMode mode : {NativeFileViewMode::Details, NativeFileViewMode::LargeIcons}) {
    app_->set_file_view_mode(mode);
    draw_until_settled();
  }
  // No character of the names is one no face has (drawn as the replacement mark).
  std::vector<std::string_view> names(std::begin(kScriptNames), std::end(kScriptNames));
  names.insert(names.end(), std::begin(kEmojiNames), std::end(kEmojiNames));
  for (const char32_t c : shell::characters_no_face_has()) {
    for (const std::string_view name : names) {
      const std::vector<char32_t> drawn = characters_of(shell::display_form(name));
      EXPECT_EQ(std::count(drawn.begin(), drawn.end(), c), 0) << name << " U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  const ImFont* regular = shell::interface_fonts().regular;
  ASSERT_NE(regular, nullptr);
  for (const char* name : kScriptNames) {
    for (const char32_t c : characters_of(shell::display_form(name))) {
      EXPECT_NE(regular->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
          << name << " U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  const bool colour = fs::exists("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf");
  for (const char* name : kEmojiNames) {
    for (const char32_t c : characters_of(shell::display_form(name))) {
      const ImFontGlyph* glyph = regular->FindGlyphNoFallback(static_cast<ImWchar>(c));
      ASSERT_NE(glyph, nullptr) << name << " U+" << std::hex << static_cast<unsigned>(c);
      // Joiners and variation selectors draw as nothing; the rest in colour.
      if (glyph->Visible && c >= 0x1F000 && colour) {
        EXPECT_TRUE(glyph->Colored) << name << " U+" << std::hex << static_cast<unsigned>(c);
      }
    }
  }
}

}  // namespace
}  // namespace quillmere::native
