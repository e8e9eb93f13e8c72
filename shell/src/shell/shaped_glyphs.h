#pragma once
// The glyphs of shaped text (text_shaping.h), each under a code point of its
// own so that the toolkit draws and measures them as it does characters: one
// code point for each face, glyph index, offsets and advance drawn, built
// into the atlas by glyph index (window_fonts.h) before the next frame.
//
// The code points are those of plane 3 from U+3C000, a stretch no character
// is assigned to: the toolkit's glyph tables span every code point up to the
// highest one built (8 bytes each), so the private use planes 15 and 16
// would cost 8 MB a font; these cost 2 MB.

#include <cstdint>
#include <string>
#include <vector>

namespace quillmere::shell {

inline constexpr char32_t kFirstShapedGlyph = 0x3C000;
inline constexpr char32_t kLastShapedGlyph = 0x3FFFD;

constexpr bool is_shaped_glyph(char32_t c) { return c >= kFirstShapedGlyph && c <= kLastShapedGlyph; }

// Which interface font draws a glyph: each has faces of its own.
enum class ShapedFont : std::uint8_t { Regular = 0, Bold = 1 };

struct ShapedGlyphKey {
  ShapedFont font = ShapedFont::Regular;
  std::string face_path;
  int face_index = 0;
  bool colour = false;
  std::uint32_t glyph = 0;
  // In pixels at the built size, y upwards.
  int x_offset = 0;
  int y_offset = 0;
  int advance = 0;
};

// The code point of a glyph, given one the first time it is asked for; 0
// when every code point of the stretch is taken.
char32_t shaped_glyph_code_point(const ShapedGlyphKey& key);

// Every code point of the stretch is given.
bool shaped_glyphs_full();

// The glyph under a code point; null for one not given.
const ShapedGlyphKey* shaped_glyph(char32_t c);

// Every code point given below this one is built into the atlas.
char32_t shaped_glyphs_built_below();

// Some glyph waits to be built.
bool shaped_glyphs_waiting();

// The glyphs given, by code point from kFirstShapedGlyph; the build marks
// them built.
const std::vector<ShapedGlyphKey>& shaped_glyphs_to_build();
void mark_shaped_glyphs_built();

// Forgets every glyph (another text scale: every advance changes). Texts
// shaped before are shaped again (shaped_glyph_generation changes).
void forget_shaped_glyphs();
std::uint64_t shaped_glyph_generation();

}  // namespace quillmere::shell
