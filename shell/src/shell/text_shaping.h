#pragma once
// Text shaped by HarfBuzz: a line split into runs by direction (the levels
// of FriBiDi's bidirectional algorithm), script and face, each run shaped
// with hb_shape and the runs put in visual order. What a shaping engine
// does comes from the face itself: emoji sequences (joiners, flags, skin
// tones), combining marks placed over their letters, Indic conjuncts and
// reordered vowel signs, Arabic joining and ligatures, mirrored brackets.
// The faces are sized as the atlas's FreeType builder sizes them (the text's
// pixel height from ascender to descender; a face of bitmap strikes only
// from its nearest strike, scaled), so a glyph's advance and offsets are
// those of the glyph the atlas holds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::shell {

struct ShapingSource {
  std::string path;
  int index = 0;  // the face in a collection file
  bool colour = false;
};

struct ShapedGlyph {
  std::size_t source = 0;  // among the sources given
  std::uint32_t glyph = 0;  // the glyph index in that face
  // In whole pixels, y upwards.
  int x_offset = 0;
  int y_offset = 0;
  int advance = 0;
  // The byte offset in the line of the first character of the glyph's
  // cluster (a grapheme or more that the face drew together).
  std::uint32_t cluster = 0;
};

// Whether the text needs a shaping engine: combining marks, joiners,
// variation selectors, emoji modifiers and flags, the scripts whose letters
// change with their neighbours. Latin, Greek, Cyrillic, Hebrew letters,
// CJK, kana, Hangul and lone emoji do not (a quick look at the bytes for the
// many texts that are only those).
bool needs_shaping(std::string_view text);

// Whether the source's face has a glyph for the character.
bool source_has_character(const ShapingSource& source, char32_t c);

// The source that draws a character: its index among the sources, none when
// no source is known to have it.
using SourceOfCharacter = std::function<std::optional<std::size_t>(char32_t)>;

// Shapes one line (no line break) at `pixel_height`, in visual order. None
// when a character has no source (its face is not found yet) or a source
// cannot be opened. A mark, joiner, variation selector, emoji modifier or tag
// stays in the face of the character before it when that face has it, so the
// face shapes the cluster whole.
std::optional<std::vector<ShapedGlyph>> shape_line(std::string_view line, std::span<const ShapingSource> sources,
                                                   int pixel_height, const SourceOfCharacter& source_of);

}  // namespace quillmere::shell
