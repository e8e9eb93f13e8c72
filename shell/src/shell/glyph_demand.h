#pragma once
// The characters drawn text asks for that the interface font lacks. The
// atlas starts with the Latin letters, the symbols and the interface's own
// texts; a Japanese file name, a Thai line of a previewed file, an emoji or a
// Chinese word typed in are noted here as they are drawn (every AddText of
// the toolkit: text_draw_hook.cpp), and built into the atlas before the next
// frame (window_fonts.h).
// A character is noted once: one the installed fonts lack is not asked for
// again.

#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace quillmere::shell {

// Notes the characters of the text that the interface font lacks. Only the
// text of the interface fonts' own atlas counts (`atlas` is the drawing
// font's one): text drawn with another font has nothing to build.
void note_drawn_text(const ImFontAtlas* atlas, const char* begin, const char* end);

// Some noted character, or a glyph of shaped text, waits to be built into the atlas.
bool interface_glyphs_missing();

// The noted characters not yet handed out, in the order they were first drawn.
std::vector<char32_t> take_missing_glyphs();

// Forgets every noted character (for tests).
void reset_glyph_demand();

}  // namespace quillmere::shell
