// Text that needs a shaping engine is drawn from the glyphs HarfBuzz gives
// for it in the face that draws it: emoji sequences as one glyph, a mark
// over its letter, Devanagari conjuncts, Arabic letters joined. The atlas
// holds those glyphs as FreeType renders them by index, the toolkit measures
// the text as it is drawn, and a name cut to its width is cut between
// clusters. Plain text is drawn as before, one character after another.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/font_fallback.h"
#include "shell/glyph_demand.h"
#include "shell/shaped_glyphs.h"
#include "shell/shaped_text.h"
#include "shell/text_drawing.h"
#include "shell/text_shaping.h"
#include "shell/window_fonts.h"

namespace quillmere::shell {
namespace {

struct Sample {
  const char* text;
  const char* what;
  std::size_t clusters;  // as a reader counts them
};

const Sample kSamples[] = {
    {"cafe\u0301", "a decomposed e with its acute", 4},
    {"\U0001F1EF\U0001F1F5", "a flag", 1},
    {"\U0001F469\u200D\U0001F4BB", "a joined emoji", 1},
    {"\U0001F44D\U0001F3FD", "a skin tone", 1},
    // "स्" and "ते" are two: the face draws the half form of sa apart.
    {"\u0928\u092E\u0938\u094D\u0924\u0947", "Devanagari", 4},
    {"\u0645\u0631\u062D\u0628\u0627", "Arabic", 5},
};

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < text.size();) {
    unsigned int c = 0;
    at += static_cast<std::size_t>(ImTextCharFromUtf8(&c, text.data() + at, text.data() + text.size()));
    out.push_back(c);
  }
  return out;
}

// FreeType and HarfBuzz alone: the face opened from its file, sized as the
// atlas sizes its faces, the text shaped in it.
class ReferenceFace {
 public:
  ReferenceFace(const std::string& path, int index, int pixel_height) {
    FT_Init_FreeType(&library_);
    if (FT_New_Face(library_, path.c_str(), index, &face_) != 0) return;
    if (!FT_IS_SCALABLE(face_)) {
      FT_Select_Size(face_, 0);
    } else {
      FT_Size_RequestRec request{};
      request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
      request.height = static_cast<FT_Long>(pixel_height) * 64;
      FT_Request_Size(face_, &request);
    }
    font_ = hb_ft_font_create_referenced(face_);
  }
  ~ReferenceFace() {
    if (font_ != nullptr) hb_font_destroy(font_);
    if (face_ != nullptr) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  std::vector<hb_codepoint_t> shape(std::string_view text) const {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font_, buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    std::vector<hb_codepoint_t> glyphs;
    for (unsigned int i = 0; i < count; ++i) glyphs.push_back(infos[i].codepoint);
    hb_buffer_destroy(buffer);
    return glyphs;
  }
  FT_Face face() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  hb_font_t* font_ = nullptr;
};

class TextShapingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* path : {"/usr/share/fonts/opentype/inter/Inter-Regular.otf",
                             "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
                             "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"}) {
      if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    }
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    reset_glyph_demand();
    forget_shaped_texts();
    ASSERT_TRUE(load_interface_fonts(*io.Fonts, 15, CjkFace::Japanese, "Home"));
    // Frames until every face is found and every glyph built.
    for (int round = 0; round < 8; ++round) {
      draw_frame();
      if (!interface_glyphs_missing() && !fallback_lookups_pending() && round > 1) break;
      wait_for_fallback_lookups();
      rebuild_interface_fonts_if_needed(*io.Fonts);
    }
  }
  void TearDown() override {
    if (context_ != nullptr) ImGui::DestroyContext(context_);
  }

  static void draw_frame() {
    ImGui::NewFrame();
    ImGui::Begin("names");
    for (const Sample& sample : kSamples) ImGui::TextUnformatted(sample.text);
    ImGui::TextUnformatted("plain ascii");
    ImGui::End();
    ImGui::Render();
  }

  static const ImFont& regular() { return *interface_fonts().regular; }

  ImGuiContext* context_ = nullptr;
};

TEST_F(TextShapingTest, EachSampleIsDrawnAsTheGlyphsHarfBuzzGivesInItsFace) {
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.what);
    const ShapedText* shaped = shaped_text(sample.text, &regular());
    ASSERT_NE(shaped, nullptr);
    std::vector<std::uint32_t> drawn;
    std::string face;
    int index = 0;
    for (const char32_t c : code_points(shaped->drawn)) {
      const ShapedGlyphKey* key = shaped_glyph(c);
      ASSERT_NE(key, nullptr) << std::hex << static_cast<unsigned>(c);
      ASSERT_NE(regular().FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << "built into the atlas";
      drawn.push_back(key->glyph);
      face = key->face_path;
      index = key->face_index;
    }
    EXPECT_EQ(shaped->clusters.size(), sample.clusters);
    const ReferenceFace reference(face, index, interface_font_pixel_height());
    // Both in visual order: Arabic's last letter first.
    const std::vector<hb_codepoint_t> expected = reference.shape(sample.text);
    EXPECT_EQ(drawn, std::vector<std::uint32_t>(expected.begin(), expected.end()));
  }
}

TEST_F(TextShapingTest, RightToLeftWordsAreDrawnLastWordFirstBesideTheirLatinRun) {
  // "مرحبا بك 2024.txt": a right-to-left paragraph; its second word is drawn
  // left of its first, the number and extension left of both ("txt.2024",
  // as the display form lays it out).
  const std::string text = "\u0645\u0631\u062D\u0628\u0627 \u0628\u0643 2024.txt";
  const std::vector<std::string> sources = {"/usr/share/fonts/opentype/inter/Inter-Regular.otf",
                                            "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf"};
  if (!std::filesystem::exists(sources[1])) GTEST_SKIP() << sources[1] << " is not installed";
  const std::vector<ShapingSource> faces = {{sources[0], 0, false}, {sources[1], 0, false}};
  const auto source_of = [&](char32_t c) -> std::optional<std::size_t> { return c >= 0x0600 ? 1 : 0; };
  const std::optional<std::vector<ShapedGlyph>> glyphs = shape_line(text, faces, 15, source_of);
  ASSERT_TRUE(glyphs);
  std::vector<std::uint32_t> clusters;
  for (const ShapedGlyph& glyph : *glyphs) clusters.push_back(glyph.cluster);
  const auto first_at = [&](std::size_t offset) {
    return std::find(clusters.begin(), clusters.end(), offset) - clusters.begin();
  };
  const std::size_t second_word = text.find("\u0628\u0643");
  const std::size_t number = text.find("2024");
  EXPECT_LT(first_at(number), first_at(second_word));
  EXPECT_LT(first_at(second_word), first_at(0));
  // The number reads left to right: "2" before "4".
  EXPECT_LT(first_at(number), first_at(number + 3));
  EXPECT_EQ(glyphs->front().cluster, number + 5) << "the extension's letters leftmost";
}

TEST_F(TextShapingTest, AShapedGlyphInTheAtlasIsFreeTypesRenderingOfItsIndex) {
  // The Devanagari conjunct "स्ते": a glyph no character maps to.
  const ShapedText* shaped = shaped_text(kSamples[4].text, &regular());
  ASSERT_NE(shaped, nullptr);
  const std::vector<char32_t> drawn = code_points(shaped->drawn);
  ASSERT_FALSE(drawn.empty());
  const ShapedGlyphKey* key = shaped_glyph(drawn.back());
  ASSERT_NE(key, nullptr);
  const ReferenceFace reference(key->face_path, key->face_index, interface_font_pixel_height());
  ASSERT_EQ(FT_Load_Glyph(reference.face(), key->glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL), 0);
  ASSERT_EQ(FT_Render_Glyph(reference.face()->glyph, FT_RENDER_MODE_NORMAL), 0);
  const FT_Bitmap& bitmap = reference.face()->glyph->bitmap;

  const ImFontGlyph* glyph = regular().FindGlyphNoFallback(static_cast<ImWchar>(drawn.back()));
  ASSERT_NE(glyph, nullptr);
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const int x0 = static_cast<int>(glyph->U0 * static_cast<float>(atlas.TexWidth) + 0.5f);
  const int y0 = static_cast<int>(glyph->V0 * static_cast<float>(atlas.TexHeight) + 0.5f);
  ASSERT_EQ(static_cast<int>((glyph->U1 - glyph->U0) * static_cast<float>(atlas.TexWidth) + 0.5f),
            static_cast<int>(bitmap.width));
  ASSERT_GT(bitmap.rows, 0u);
  ASSERT_NE(atlas.TexPixelsRGBA32, nullptr) << "RGBA once colour emoji are built";
  int differing = 0;
  for (unsigned int y = 0; y < bitmap.rows; ++y) {
    for (unsigned int x = 0; x < bitmap.width; ++x) {
      const unsigned int texel =
          atlas.TexPixelsRGBA32[(y0 + static_cast<int>(y)) * atlas.TexWidth + x0 + static_cast<int>(x)];
      const auto alpha = static_cast<unsigned char>((texel >> IM_COL32_A_SHIFT) & 0xFF);
      if (alpha != bitmap.buffer[y * static_cast<unsigned int>(bitmap.pitch) + x]) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  // Placed as the shaper placed it: its advance is the shaper's.
  EXPECT_EQ(glyph->AdvanceX, static_cast<float>(key->advance));
}

TEST_F(TextShapingTest, MeasuredAsDrawnAndCutBetweenClusters) {
  // The joined emoji is one glyph wide, not the width of its two emoji.
  const ImVec2 joined = ImGui::CalcTextSize(kSamples[2].text);
  const ShapedGlyphKey* key = shaped_glyph(code_points(shaped_text(kSamples[2].text, &regular())->drawn)[0]);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(joined.x, static_cast<float>(key->advance));
  const float apart = regular().GetCharAdvance(0x1F469) + regular().GetCharAdvance(0x1F4BB);
  EXPECT_LT(joined.x, apart);

  // Every width a name is cut to leaves the acute with its e.
  const std::string name = "cafe\u0301 au lait";
  const std::size_t mark = name.find("\u0301");
  const ImFont& font = regular();
  const float full = font.CalcTextSizeA(font.FontSize, FLT_MAX, 0, name.c_str()).x;
  for (float width = 0; width <= full + 1; width += 0.5f) {
    const char* remaining = nullptr;
    const ImVec2 size = font.CalcTextSizeA(font.FontSize, width, 0, name.data(), name.data() + name.size(), &remaining);
    ASSERT_NE(remaining, nullptr);
    EXPECT_NE(static_cast<std::size_t>(remaining - name.data()), mark) << "cut at " << width;
    EXPECT_LE(size.x, width + 0.01f);
  }
}

TEST_F(TextShapingTest, PlainTextIsDrawnCharacterByCharacterAsBefore) {
  EXPECT_FALSE(needs_shaping("plain ascii.txt"));
  EXPECT_FALSE(needs_shaping("caf\u00E9 \u5199\u771F \uD55C\uAE00 \u05E9\u05DC\u05D5\u05DD \U0001F389"));
  EXPECT_EQ(shaped_text("plain ascii", &regular()), nullptr);
  EXPECT_TRUE(needs_shaping("cafe\u0301"));
  EXPECT_TRUE(needs_shaping("\u2764\uFE0F"));

  ImGui::NewFrame();
  ImDrawList& list = *ImGui::GetForegroundDrawList();
  const int first = list.VtxBuffer.Size;
  draw_text(list, ImVec2(10, 10), IM_COL32_WHITE, "ab");
  ASSERT_EQ(list.VtxBuffer.Size - first, 8) << "two quads";
  EXPECT_EQ(list.VtxBuffer[first].uv.x, regular().FindGlyph('a')->U0);
  EXPECT_EQ(list.VtxBuffer[first + 4].uv.x, regular().FindGlyph('b')->U0);
  ImGui::Render();
}

}  // namespace
}  // namespace quillmere::shell

namespace quillmere::shell {
namespace {

// Frames that draw `text` until the atlas has what it needs.
void settle(const std::string& text) {
  for (int round = 0; round < 6; ++round) {
    ImGui::NewFrame();
    ImGui::Begin("names");
    ImGui::TextUnformatted(text.c_str());
    ImGui::End();
    ImGui::Render();
    wait_for_fallback_lookups();
    rebuild_interface_fonts_if_needed(*ImGui::GetIO().Fonts);
  }
}

std::size_t replacement_marks(const ShapedText& shaped) {
  const std::vector<char32_t> drawn = code_points(shaped.drawn);
  return static_cast<std::size_t>(std::count(drawn.begin(), drawn.end(), U'\uFFFD'));
}

// A name with a character no face has, or with one of the code points our
// glyphs are drawn under, is shaped all the same, that character drawn as
// the replacement mark (never as another text's glyph).
TEST_F(TextShapingTest, ACharacterNoFaceHasIsAReplacementMarkInAShapedName) {
  for (const std::string name : {"\u0928\u092E\u0938\u094D\u0924\u0947 \U0002FFFD",
                                 "\u0928\u092E\u0938\u094D\u0924\u0947 \U0003C000\U0003FFFD"}) {
    SCOPED_TRACE(name);
    settle(name);
    const ShapedText* shaped = shaped_text(name, &regular());
    ASSERT_NE(shaped, nullptr);
    EXPECT_EQ(replacement_marks(*shaped), name.ends_with("\U0002FFFD") ? 1u : 2u);
    EXPECT_TRUE(is_shaped_glyph(code_points(shaped->drawn)[0]));
  }
}

// Once every code point of the stretch is given, it starts again: a name
// seen for the first time then is still shaped, and so are the names shaped
// before, once drawn again.
TEST_F(TextShapingTest, AFullStretchOfGlyphCodePointsStartsAgain) {
  std::uint32_t glyph = 1;
  while (shaped_glyph_code_point({ShapedFont::Regular, "/nowhere.ttf", 0, false, glyph, 0, 0, 1}) != 0) ++glyph;
  ASSERT_TRUE(shaped_glyphs_full());
  const std::string name = "\u0928\u092E\u0938\u094D\u0924\u0947 \u0915\u093F";
  settle(name);
  EXPECT_NE(shaped_text(name, &regular()), nullptr);
  EXPECT_FALSE(shaped_glyphs_full());
  settle(kSamples[5].text);
  EXPECT_NE(shaped_text(kSamples[5].text, &regular()), nullptr);
}

}  // namespace
}  // namespace quillmere::shell
