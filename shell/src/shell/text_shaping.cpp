/*
 * Turns a line of UTF-8 text into positioned glyph indices, and tells cheaply whether a text needs
 * that work at all. A line is decoded into characters, each is given a font source, a script and a
 * bidirectional level, and neighbours that agree on all three form a run. The runs are put in
 * visual order and shaped one by one with HarfBuzz, their glyphs appended left to right. The
 * FreeType library and the opened faces are kept in statics shared by every call, without a lock,
 * so calls that use faces must not overlap. A face holds one size at a time and is therefore sized
 * again before each run is shaped.
 */
#include "shell/text_shaping.h"

#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "text/utf8.h"

namespace quillmere::shell {

namespace {

// Characters drawn one after another as well as a shaper would: no marks,
// joiners, selectors or modifiers among them, and no letters that change
// with their neighbours.
bool drawn_alone(char32_t c) {
  if (c < 0x0300) return true;
  // The gap up to the next range, U+0483 to U+0489, holds the combining Cyrillic marks, which need
  // the shaper.
  if (c >= 0x0370 && c <= 0x0482) return true;  // Greek, Cyrillic
  if (c >= 0x048A && c <= 0x052F) return true;
  // Starts after the Hebrew points and accents, which are marks to be placed on their letters.
  if (c >= 0x05D0 && c <= 0x05F4) return true;  // Hebrew letters (their order: display_text.h)
  if (c >= 0x1E00 && c <= 0x1FFF) return true;  // Latin and Greek extended
  // Stops short of U+200C and U+200D, the joiners; the next range resumes after them and ends
  // before the combining marks for symbols at U+20D0.
  if (c >= 0x2000 && c <= 0x200B) return true;  // spaces
  if (c >= 0x200E && c <= 0x20CF) return true;  // punctuation, scripts, currency
  if (c >= 0x2100 && c <= 0x2BFF) return true;  // symbols, arrows, shapes
  // Left out of the block are the combining tone marks U+302A to U+302F and the combining voicing
  // marks of kana.
  if (c >= 0x2E80 && c <= 0x9FFF) return !(c >= 0x302A && c <= 0x302F) && c != 0x3099 && c != 0x309A;  // CJK, kana
  if (c >= 0xAC00 && c <= 0xD7A3) return true;  // Hangul syllables
  if (c >= 0xF900 && c <= 0xFAFF) return true;
  if (c >= 0xFF00 && c <= 0xFFEF) return true;
  if (c == 0xFFFD) return true;
  // Regional indicators pair up into flags and skin tones change the emoji before them, so neither
  // can be drawn alone.
  if (c >= 0x1F000 && c <= 0x1FAFF) return !(c >= 0x1F1E6 && c <= 0x1F1FF) && !(c >= 0x1F3FB && c <= 0x1F3FF);
  if (c >= 0x20000 && c <= 0x3BFFF) return true;  // CJK extensions
  // A character in no listed range goes to the shaper, so a script left off the list costs time
  // rather than a wrong drawing.
  return false;
}

// Characters that belong to the cluster before them.
bool continues_cluster(hb_unicode_funcs_t* unicode, char32_t c) {
  // The category test below would miss several of these: joiners and tags are format characters,
  // and skin tones are modifier symbols.
  if (c == 0x200C || c == 0x200D || c == 0x20E3 || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x1F3FB && c <= 0x1F3FF) ||
      (c >= 0xE0000 && c <= 0xE01EF)) {
    return true;
  }
  const hb_unicode_general_category_t category = hb_unicode_general_category(unicode, c);
  return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Drawn as nothing: any face takes them.
bool ignorable(char32_t c) {
  // Narrower than continues_cluster: the keycap U+20E3 and the skin tones have ink, so a face must
  // really have a glyph for them.
  return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0000 && c <= 0xE01EF);
}

// A coarse test by block that only decides whether resolve_levels runs the bidirectional
// algorithm. It also takes the right-to-left mark and the embedding, override and isolate
// controls, which can raise a level without any right-to-left letter.
bool is_right_to_left_character(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || c == 0x200F ||
         c == 0x202B || c == 0x202E || c == 0x2067 || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

FT_Library freetype() {
  // Initialised once, on the first call; a failure is kept as null and not tried again.
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) return static_cast<FT_Library>(nullptr);
    return made;
  }();
  return library;
}

// Rounds FreeType's 26.6 fixed point, 64 units to a pixel, up to whole pixels: 1216 gives 19, and
// 1217 gives 20.
#define SHAPING_FT_CEIL(X) ((((X) + 63) & -64) / 64)

// A face opened from its file (FreeType maps it), sized as the atlas's
// builder sizes it, with its HarfBuzz font.
struct OpenFace {
  FT_Face face = nullptr;
  hb_font_t* font = nullptr;
  float bitmap_scale = 0;  // a face of bitmap strikes: from its strike to the size
  // The height last asked of size_to, whether or not it worked; -1 before the first.
  int sized_at = -1;

  // The HarfBuzz font holds its own reference to the face, so the face is freed only when both are
  // released.
  ~OpenFace() {
    if (font != nullptr) hb_font_destroy(font);
    if (face != nullptr) FT_Done_Face(face);
  }

  // Must succeed before the font is used for shaping. Asking again for the same height costs
  // nothing and repeats the earlier result, a failure included, because sized_at is set before the
  // steps that can fail.
  bool size_to(int pixel_height) {
    if (sized_at == pixel_height) return font != nullptr;
    // A HarfBuzz font takes its scale from the face when it is made, so a new size needs a new
    // font.
    if (font != nullptr) {
      hb_font_destroy(font);
      font = nullptr;
    }
    sized_at = pixel_height;
    bitmap_scale = 0;
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0) {
      // As the builder does: the smallest strike at least as tall as the
      // size (the tallest when none is), scaled to the size.
      int best = 0;
      // With strikes of 20, 32 and 64 and a size of 24, best moves from 20 to 32, being taller
      // than one that is too short, and stays there because 64 is not shorter than 32. For a size
      // of 100 it climbs to 64.
      for (int i = 1; i < face->num_fixed_sizes; ++i) {
        const int h = face->available_sizes[i].height;
        const int best_h = face->available_sizes[best].height;
        if ((best_h < pixel_height && h > best_h) || (h >= pixel_height && h < best_h)) best = i;
      }
      if (FT_Select_Size(face, best) != 0) return false;
      const FT_Size_Metrics& strike = face->size->metrics;
      // The scale compares ascender to descender, not the em: a strike 128 pixels tall used at 32
      // gives 0.25.
      const auto strike_height = static_cast<float>(SHAPING_FT_CEIL(strike.ascender - strike.descender));
      if (strike_height > 0) bitmap_scale = static_cast<float>(pixel_height) / strike_height;
    } else {
      FT_Size_RequestRec request{};
      // This request type fits the distance from ascender to descender to the height, where a
      // nominal request would fit the em. The height is in 26.6 units, so 20 pixels are 1280.
      request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
      request.height = static_cast<FT_Long>(pixel_height) * 64;
      if (FT_Request_Size(face, &request) != 0) return false;
    }
    font = hb_ft_font_create_referenced(face);
    if (font == nullptr) return false;
    // Advances and offsets from the face's own tables, unhinted.
    hb_ot_font_set_funcs(font);
    // A strike's size is its pixels per em (its scale is not set).
    if (bitmap_scale > 0) {
      // In 26.6 units, like a scalable face's, so that to_pixels can divide both by 64: 109 pixels
      // per em become 6976.
      hb_font_set_scale(font, static_cast<int>(face->size->metrics.x_ppem) * 64,
                        static_cast<int>(face->size->metrics.y_ppem) * 64);
    }
    return true;
  }
};

// Opens each pair of path and collection index at its first use. The map owns the faces through
// pointers and erases none, so a returned pointer stays good as more are added. Callers with
// different text sizes share one OpenFace.
OpenFace* open_face(const ShapingSource& source) {
  static std::map<std::pair<std::string, int>, std::unique_ptr<OpenFace>> faces;
  const auto key = std::make_pair(source.path, source.index);
  if (auto found = faces.find(key); found != faces.end()) return found->second.get();
  auto opened = std::make_unique<OpenFace>();
  // Each step runs only if the one before it worked. The Unicode charmap must be selected because
  // FT_Get_Char_Index looks characters up in the selected one.
  if (freetype() == nullptr ||
      FT_New_Face(freetype(), source.path.c_str(), source.index, &opened->face) != 0 ||
      FT_Select_Charmap(opened->face, FT_ENCODING_UNICODE) != 0) {
    if (opened->face != nullptr) FT_Done_Face(opened->face);
    opened->face = nullptr;
  }
  OpenFace* face = opened->face != nullptr ? opened.get() : nullptr;
  faces.emplace(key, std::move(opened));
  return face;
}

// One decoded code point, with what decides the run it falls in: script, source and level.
struct Character {
  char32_t c = 0;
  std::uint32_t offset = 0;  // in bytes
  std::uint32_t length = 0;
  hb_script_t script = HB_SCRIPT_COMMON;
  std::size_t source = 0;
  // Even is left to right, odd right to left; stays 0 when the line has no right-to-left
  // character.
  FriBidiLevel level = 0;
};

// The scripts of characters common to many (digits, punctuation, spaces)
// and of marks are those of the letters before them, else after them.
void resolve_scripts(std::vector<Character>& characters, hb_unicode_funcs_t* unicode) {
  // Invalid stands for no letter seen yet. In "12 a" the digits and the space get it in the
  // forward pass, and the backward pass then gives them Latin from the "a". A line of digits alone
  // ends as common. Without this, each space or comma would cut a run in two.
  hb_script_t last = HB_SCRIPT_INVALID;
  for (Character& character : characters) {
    character.script = hb_unicode_script(unicode, character.c);
    const bool shared = character.script == HB_SCRIPT_COMMON || character.script == HB_SCRIPT_INHERITED ||
                        character.script == HB_SCRIPT_UNKNOWN;
    if (shared) {
      character.script = last;
    } else {
      last = character.script;
    }
  }
  hb_script_t next = HB_SCRIPT_COMMON;
  for (auto at = characters.rbegin(); at != characters.rend(); ++at) {
    if (at->script == HB_SCRIPT_INVALID) {
      at->script = next;
    } else {
      next = at->script;
    }
  }
}

// False only when FriBidi fails. A line without right-to-left characters skips the algorithm and
// keeps level 0 throughout.
bool resolve_levels(std::vector<Character>& characters) {
  const bool right_to_left = std::any_of(characters.begin(), characters.end(),
                                         [](const Character& character) { return is_right_to_left_character(character.c); });
  if (!right_to_left) return true;
  const auto length = static_cast<FriBidiStrIndex>(characters.size());
  std::vector<FriBidiChar> text(characters.size());
  for (std::size_t i = 0; i < characters.size(); ++i) text[i] = characters[i].c;
  std::vector<FriBidiCharType> types(characters.size());
  std::vector<FriBidiBracketType> brackets(characters.size());
  std::vector<FriBidiLevel> levels(characters.size());
  fribidi_get_bidi_types(text.data(), length, types.data());
  // Reads the bidi types filled in just above, so the order of these two calls matters.
  fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
  // Neutral: FriBidi takes the line's direction from its first strong character.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0) {
    return false;
  }
  for (std::size_t i = 0; i < characters.size(); ++i) characters[i].level = levels[i];
  return true;
}

// A half-open range of characters that agree in level, script and source.
struct Run {
  std::size_t first = 0;  // characters
  std::size_t end = 0;
  FriBidiLevel level = 0;
};

// The runs in visual order: from the highest level down to the lowest odd
// one, each stretch of runs at that level or above is reversed.
void reorder_runs(std::vector<Run>& runs) {
  if (runs.empty()) return;
  FriBidiLevel highest = 0;
  FriBidiLevel lowest_odd = 255;
  for (const Run& run : runs) {
    highest = std::max(highest, run.level);
    if ((run.level & 1) != 0) lowest_odd = std::min(lowest_odd, run.level);
  }
  // Runs A B C D at levels 0, 1, 2, 1: the pass at 2 reverses C alone, the pass at 1 turns B C D
  // into D C B, and the line reads A D C B. Only whole runs move here; the glyphs inside a
  // right-to-left run are ordered by HarfBuzz.
  for (int level = highest; level >= lowest_odd && level > 0; --level) {
    for (std::size_t at = 0; at < runs.size();) {
      if (runs[at].level < level) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < runs.size() && runs[end].level >= level) ++end;
      std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(at), runs.begin() + static_cast<std::ptrdiff_t>(end));
      at = end;
    }
  }
}

// A bitmap_scale of 0 marks a face that needs no scaling. A position of 611 is 9.55 pixels and
// rounds to 10; 6976 at a scale of 0.25 is 27.25 and rounds to 27.
int to_pixels(hb_position_t position, float bitmap_scale) {
  const float pixels = static_cast<float>(position) / 64.0f * (bitmap_scale > 0 ? bitmap_scale : 1.0f);
  return static_cast<int>(std::lround(pixels));
}

}  // namespace

// The byte 0xCC begins the encoding of U+0300. Lead bytes of earlier characters and all
// continuation bytes are smaller, so they are passed over without decoding.
bool needs_shaping(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Below U+0300 every character is drawn alone.
    if (static_cast<unsigned char>(text[at]) < 0xCC) continue;
    std::size_t next = at;
    const char32_t c = decode_utf8_character(text, next);
    if (!drawn_alone(c)) return true;
    // The loop's own increment then lands on the next character.
    at = next - 1;
  }
  return false;
}

// Glyph 0 is the face's missing glyph. The face is opened if need be but not sized, since the
// lookup does not depend on size.
bool source_has_character(const ShapingSource& source, char32_t c) {
  OpenFace* face = open_face(source);
  return face != nullptr && FT_Get_Char_Index(face->face, c) != 0;
}

std::optional<std::vector<ShapedGlyph>> shape_line(std::string_view line, std::span<const ShapingSource> sources,
                                                   int pixel_height, const SourceOfCharacter& source_of) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<Character> characters;
  characters.reserve(line.size());
  for (std::size_t at = 0; at < line.size();) {
    Character character;
    // Taken before decoding, which moves at past the character; the length is the distance moved.
    character.offset = static_cast<std::uint32_t>(at);
    character.c = decode_utf8_character(line, at);
    character.length = static_cast<std::uint32_t>(at) - character.offset;
    characters.push_back(character);
  }
  // An empty line is a success with no glyphs, distinct from the none that reports a failure.
  if (characters.empty()) return std::vector<ShapedGlyph>{};
  // Goes left to right because a mark looks at the source of the character before it, which is
  // settled by then; a letter with two marks passes its face along both.
  for (std::size_t i = 0; i < characters.size(); ++i) {
    Character& character = characters[i];
    if (i > 0 && continues_cluster(unicode, character.c)) {
      const std::size_t before = characters[i - 1].source;
      // When the face lacks the mark, the search below may give it another source, and the cluster
      // is then split between two runs.
      if (ignorable(character.c) || source_has_character(sources[before], character.c)) {
        character.source = before;
        continue;
      }
    }
    // A character asked for as emoji (a keycap's digit, a heart with its
    // selector) is drawn from a colour face that has the sequence.
    if (i + 1 < characters.size() && (characters[i + 1].c == 0xFE0F || characters[i + 1].c == 0x20E3)) {
      // For a digit followed by U+FE0F and U+20E3, only the digit is looked up here, as the
      // selector is ignorable; the selector and the keycap then follow through the branch above.
      // With no such colour face the ordinary source is used.
      const auto colour = std::find_if(sources.begin(), sources.end(), [&](const ShapingSource& candidate) {
        return candidate.colour && source_has_character(candidate, character.c) &&
               (ignorable(characters[i + 1].c) || source_has_character(candidate, characters[i + 1].c));
      });
      if (colour != sources.end()) {
        character.source = static_cast<std::size_t>(colour - sources.begin());
        continue;
      }
    }
    const std::optional<std::size_t> source = source_of(character.c);
    // The index comes from the caller's function, so it is checked against the sources before it
    // is used on them.
    if (!source || *source >= sources.size()) {
      // A joiner or selector with nothing before it: any face draws it as nothing.
      if (!ignorable(character.c) || sources.empty()) return std::nullopt;
      character.source = 0;
      continue;
    }
    character.source = *source;
  }
  // Scripts and levels must both be settled before the runs are cut, since a change in either
  // starts a new one.
  resolve_scripts(characters, unicode);
  if (!resolve_levels(characters)) return std::nullopt;

  std::vector<Run> runs;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const Character& character = characters[i];
    if (!runs.empty()) {
      // The run's first character can stand for all of it, as each one added matched it.
      const Character& last = characters[runs.back().first];
      if (last.level == character.level && last.script == character.script && last.source == character.source) {
        runs.back().end = i + 1;
        continue;
      }
    }
    runs.push_back({i, i + 1, character.level});
  }
  reorder_runs(runs);

  std::vector<ShapedGlyph> glyphs;
  glyphs.reserve(characters.size());
  // One buffer serves all the runs; a return from inside the loop has to destroy it first.
  hb_buffer_t* buffer = hb_buffer_create();
  for (const Run& run : runs) {
    const Character& first = characters[run.first];
    OpenFace* face = open_face(sources[first.source]);
    if (face == nullptr || !face->size_to(pixel_height)) {
      hb_buffer_destroy(buffer);
      return std::nullopt;
    }
    // Clearing also resets direction, script and language, which is why they are set again for
    // each run.
    hb_buffer_clear_contents(buffer);
    const std::uint32_t start = first.offset;
    const std::uint32_t end = characters[run.end - 1].offset + characters[run.end - 1].length;
    // The whole line is passed with the run as a part of it, so HarfBuzz sees the neighbouring
    // text, which Arabic joining depends on, and clusters come out as byte offsets in the line
    // rather than in the run.
    hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), start, static_cast<int>(end - start));
    hb_buffer_set_direction(buffer, (run.level & 1) != 0 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, first.script);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_shape(face->font, buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned int i = 0; i < count; ++i) {
      ShapedGlyph glyph;
      glyph.source = first.source;
      // After hb_shape this field holds a glyph index, no longer a character.
      glyph.glyph = infos[i].codepoint;
      glyph.x_offset = to_pixels(positions[i].x_offset, face->bitmap_scale);
      glyph.y_offset = to_pixels(positions[i].y_offset, face->bitmap_scale);
      // Each advance is rounded by itself, so a line's width is a sum of whole pixels: three
      // advances of 9.5 make 30, not 29.
      glyph.advance = to_pixels(positions[i].x_advance, face->bitmap_scale);
      // Several glyphs can share a cluster, and within a right-to-left run the offsets descend.
      glyph.cluster = infos[i].cluster;
      glyphs.push_back(glyph);
    }
  }
  hb_buffer_destroy(buffer);
  return glyphs;
}

}  // namespace quillmere::shell
