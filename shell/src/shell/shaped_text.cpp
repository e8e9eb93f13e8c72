#include "shell/shaped_text.h"

#include <imgui.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

#include "shell/text_shaping.h"
#include "shell/window_fonts.h"
#include "text/utf8.h"

namespace quillmere::shell {

namespace {

// Texts kept for each font: the names on screen and more; past this the
// cache starts again.
constexpr std::size_t kMaxKeptTexts = 16384;

struct TransparentHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct Kept {
  std::uint64_t generation = 0;  // of the shaped glyphs
  std::uint64_t build = 0;       // the atlas build it was tried with
  std::optional<ShapedText> shaped;
  char32_t highest = 0;  // its highest glyph code point
};

using KeptTexts = std::unordered_map<std::string, Kept, TransparentHash, std::equal_to<>>;

KeptTexts& kept(ShapedFont font) {
  static KeptTexts regular;
  static KeptTexts bold;
  return font == ShapedFont::Bold ? bold : regular;
}

// Appends a line's glyphs to `shaped`; false when it cannot be shaped yet.
bool shape_into(std::string_view line, const ImFont& font, ShapedFont which, ShapedText& shaped, char32_t& highest,
                bool one_line) {
  const std::span<const ShapingSource> sources = interface_font_sources(which);
  std::optional<std::vector<char32_t>> no_face;
  const auto source_of = [&](char32_t c) -> std::optional<std::size_t> {
    if (auto source = interface_font_source_of(which, c)) return source;
    // Left to the first face: one of the code points our glyphs are drawn
    // under; a character the atlas draws as nothing (a joiner, a direction
    // mark), which the shaper hides too; or one no face has, drawn as the
    // replacement mark with the rest of the text shaped all the same.
    if (is_shaped_glyph(c)) return 0;
    if (font.FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) return 0;
    if (!no_face) no_face = characters_no_face_has();
    if (std::binary_search(no_face->begin(), no_face->end(), c)) return 0;
    return std::nullopt;
  };
  const std::optional<std::vector<ShapedGlyph>> glyphs =
      shape_line(line, sources, interface_font_pixel_height(), source_of);
  if (!glyphs) return false;
  std::map<std::uint32_t, float> widths;
  for (const ShapedGlyph& glyph : *glyphs) {
    const std::string_view rest = line.substr(glyph.cluster);
    float width = 0;
    if (!rest.empty() && rest[0] == ' ' && widths.count(glyph.cluster) == 0) {
      // A space stays one, where the toolkit wraps lines.
      shaped.drawn += ' ';
      width = font.GetCharAdvance(' ');
    } else if (glyph.glyph == 0) {
      // No glyph in the face: what the atlas draws for no glyph.
      if (glyph.advance == 0) continue;
      append_utf8(shaped.drawn, 0xFFFD);
      width = font.GetCharAdvance(0xFFFD);
    } else {
      const ShapingSource& source = sources[glyph.source];
      const char32_t c = shaped_glyph_code_point({which, source.path, source.index, source.colour, glyph.glyph,
                                                   glyph.x_offset, glyph.y_offset, glyph.advance});
      if (c == 0) return false;
      highest = std::max(highest, c);
      append_utf8(shaped.drawn, c);
      width = static_cast<float>(glyph.advance);
    }
    widths[glyph.cluster] += width;
  }
  if (one_line) {
    for (const auto& [start, width] : widths) shaped.clusters.push_back({start, width});
  }
  return true;
}

std::optional<ShapedText> shape(std::string_view text, const ImFont& font, ShapedFont which, char32_t& highest) {
  ShapedText shaped;
  shaped.drawn.reserve(text.size() * 2);
  const bool one_line = text.find('\n') == std::string_view::npos;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (!shape_into(line, font, which, shaped, highest, one_line)) return std::nullopt;
    if (end == std::string_view::npos) return shaped;
    shaped.drawn += '\n';
    start = end + 1;
  }
}

}  // namespace

const ShapedText* shaped_text(std::string_view text, const ImFont* font) {
  if (font == nullptr || text.empty() || !needs_shaping(text)) return nullptr;
  const InterfaceFonts fonts = interface_fonts();
  if (fonts.regular == nullptr) return nullptr;
  ShapedFont which = ShapedFont::Regular;
  if (font == fonts.bold) {
    which = ShapedFont::Bold;
  } else if (font != fonts.regular) {
    return nullptr;
  }
  if (interface_font_sources(which).empty()) return nullptr;
  KeptTexts& texts = kept(which);
  auto found = texts.find(text);
  const std::uint64_t generation = shaped_glyph_generation();
  const std::uint64_t build = interface_font_build_count();
  if (found == texts.end() || found->second.generation != generation ||
      (!found->second.shaped && found->second.build != build)) {
    if (found == texts.end()) {
      if (texts.size() >= kMaxKeptTexts) texts.clear();
      found = texts.emplace(std::string(text), Kept{}).first;
    }
    Kept& entry = found->second;
    entry.generation = generation;
    entry.build = build;
    entry.highest = 0;
    entry.shaped = shape(text, *font, which, entry.highest);
    // Every code point of the stretch is taken: it starts again, with the
    // glyphs of what is drawn from now on (once an atlas build, so that a
    // frame cannot start it again and again).
    static std::uint64_t restarted_at_build = 0;
    if (!entry.shaped && shaped_glyphs_full() && restarted_at_build != build) {
      restarted_at_build = build;
      forget_shaped_glyphs();
      entry.generation = shaped_glyph_generation();
      entry.highest = 0;
      entry.shaped = shape(text, *font, which, entry.highest);
    }
  }
  const Kept& entry = found->second;
  if (!entry.shaped || entry.highest >= shaped_glyphs_built_below()) return nullptr;
  return &*entry.shaped;
}

void forget_shaped_texts() {
  kept(ShapedFont::Regular).clear();
  kept(ShapedFont::Bold).clear();
}

}  // namespace quillmere::shell
