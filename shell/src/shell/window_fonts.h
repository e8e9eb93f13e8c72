#pragma once
// The interface fonts: Inter for Latin text merged with Noto Sans CJK, and
// DejaVu Sans for the interface's symbols that both lack; characters none of
// them has come from the installed faces fontconfig finds (font_fallback.h),
// emoji in colour. Built
// with FreeType from the font files mapped into memory (never copied). The
// atlas starts with the Latin ranges, the interface's symbols and the
// characters of the interface's own texts; the other characters of Korean,
// Japanese and Chinese text (file names, file contents, typed text) are built
// in when text that needs them is drawn (glyph_demand.h), so a start with
// none of them pays for none of their glyphs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/shaped_glyphs.h"
#include "shell/text_shaping.h"

struct ImFontAtlas;
struct ImFont;

namespace quillmere::shell {

// Which face of the CJK collection draws the Han characters.
enum class CjkFace { Japanese = 0, Korean = 1, SimplifiedChinese = 2 };

// Replaces the atlas fonts with Inter + Noto Sans CJK at `pixel_size`. When a
// font file is missing, the built-in font of the toolkit is used for it.
// Every character of `interface_text` (the interface's own texts) is built
// from the start, so the first frame needs no second build.
// Gives false when neither font file could be loaded. The styled faces of
// formatted text (bold, italic, monospace) are built beside the regular one
// and found through interface_fonts().
bool load_interface_fonts(ImFontAtlas& atlas, float pixel_size, CjkFace face, std::string_view interface_text = {});

struct InterfaceFonts {
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;  // none when no bold face is installed
  // Latin faces only: characters they lack are drawn with `regular`.
  ImFont* italic = nullptr;     // Inter Italic; none when not installed
  ImFont* monospace = nullptr;  // DejaVu Sans Mono; none when not installed
  bool loaded = false;          // false: neither font file could be loaded
};

// The faces of the atlas loaded last by load_interface_fonts, while that
// atlas is the current context's; a face that is missing is null, and all are
// null without a context or while it draws with another atlas.
InterfaceFonts interface_fonts();

// Whether the interface fonts were built into this atlas last (prepared
// before the window's context took it, say).
bool interface_fonts_built_into(const ImFontAtlas& atlas);

// The same, with a second font for strong text (weight 700): Inter Bold
// merged with Noto Sans CJK Bold over the same glyph ranges. The regular
// font stays the atlas's first, the default one.
InterfaceFonts load_interface_fonts_with_bold(ImFontAtlas& atlas, float pixel_size, CjkFace face,
                                              std::string_view interface_text = {});

// The text scale the fonts are built at, so that text is drawn at its own
// pixel size rather than magnified. The loaders build at `pixel_size` times
// the scale asked for; a later change is built by
// rebuild_interface_fonts_if_needed before the next frame begins.
void set_interface_font_scale(float scale);
float interface_font_scale_asked();
// The scale of the atlas built last (1 before any build).
float interface_font_built_scale();
// Builds the fonts of the last load again when the scale asked for differs
// from the built one or drawn text asked for characters the atlas lacks
// (those are kept for every later build); true when it did (the atlas needs
// uploading).
bool rebuild_interface_fonts_if_needed(ImFontAtlas& atlas);

// The faces the regular or bold font of the last build draws characters
// from, in the order the build takes them; none when the toolkit's own font
// stands in for Inter. Text is shaped in these faces (shaped_text.h).
std::span<const ShapingSource> interface_font_sources(ShapedFont font);
// The face among those that draws `c`: the first whose ranges of the build
// hold it and that has it; none when the atlas lacks it.
std::optional<std::size_t> interface_font_source_of(ShapedFont font, char32_t c);
// The pixel height the last build sized its faces at.
int interface_font_pixel_height();
// How many builds there were (a text that could not be shaped is tried again after the next).
std::uint64_t interface_font_build_count();

// The characters drawn text asked for that no installed face has (drawn as
// the replacement mark), in code point order.
std::vector<char32_t> characters_no_face_has();

}  // namespace quillmere::shell
