#pragma once
// Drawn text as the toolkit draws it once shaped: a text that needs shaping
// (text_shaping.h) is shaped in the faces of the interface font that draws
// it and replaced by the code points of its glyphs (shaped_glyphs.h), in
// visual order, so the toolkit draws and measures it as it does any text.
// A text is shaped once and kept (a name on screen is not shaped again each
// frame); one whose faces or glyphs the atlas lacks yet is drawn as it is
// until the next build has them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shaped_glyphs.h"

struct ImFont;

namespace quillmere::shell {

struct ShapedText {
  // The glyphs' code points in visual order; spaces stay spaces (the
  // toolkit wraps lines at them) and line breaks stay where they were.
  std::string drawn;
  // A one-line text's clusters in the order they are written: the byte
  // offset of each one's first character and its width at the font's size.
  // Empty for text of more than one line.
  struct Cluster {
    std::uint32_t start = 0;
    float width = 0;
  };
  std::vector<Cluster> clusters;
};

// The shaped form of `text` drawn with `font` (an interface font: its
// regular or bold face); null when the text needs none, the font is another
// or the atlas cannot draw it shaped yet (what it lacks is asked for).
const ShapedText* shaped_text(std::string_view text, const ImFont* font);

// Forgets every text shaped (for tests).
void forget_shaped_texts();

}  // namespace quillmere::shell
