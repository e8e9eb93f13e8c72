#include "shell/window_fonts.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/bounded_file.h"
#include "shell/font_fallback.h"
#include "shell/glyph_demand.h"
#include "shell/shaped_glyphs.h"

namespace quillmere::shell {

namespace {

constexpr std::array<const char*, 3> kInterFiles = {
    "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
    "/usr/share/fonts/truetype/inter/Inter-Regular.ttf",
    "/usr/share/fonts/opentype/inter/Inter.otf",
};
constexpr std::array<const char*, 2> kCjkFiles = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/truetype/noto/NotoSansCJK-Regular.ttc",
};
constexpr std::array<const char*, 2> kInterBoldFiles = {
    "/usr/share/fonts/opentype/inter/Inter-Bold.otf",
    "/usr/share/fonts/truetype/inter/Inter-Bold.ttf",
};
constexpr std::array<const char*, 2> kCjkBoldFiles = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
    "/usr/share/fonts/truetype/noto/NotoSansCJK-Bold.ttc",
};

constexpr std::array<const char*, 2> kInterItalicFiles = {
    "/usr/share/fonts/opentype/inter/Inter-Italic.otf",
    "/usr/share/fonts/truetype/inter/Inter-Italic.ttf",
};
constexpr std::array<const char*, 1> kMonospaceFiles = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
};
// The last face of the regular and bold fonts: the symbols of the
// interface's texts that neither Inter nor Noto Sans CJK has (the menus'
// undo, redo, restore and eject glyphs among them).
constexpr std::array<const char*, 1> kSymbolFiles = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};
constexpr std::array<const char*, 1> kSymbolBoldFiles = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};

// A Noto Sans CJK collection is 19 MB; no font file of ours is larger.
constexpr std::uint64_t kMaxFontFileBytes = std::uint64_t{64} << 20;

InterfaceFonts& loaded_fonts() {
  static InterfaceFonts fonts;
  return fonts;
}

// The atlas the faces above were built into, as it was built. Its owner may
// free it at any time (a context destroyed, a test's own atlas gone) and a new
// one may take its address, so it is never read through: an atlas is taken
// for it only when it has that address, as many fonts and a texture of that
// size.
struct BuiltAtlas {
  const ImFontAtlas* atlas = nullptr;
  int font_count = 0;
  int texture_width = 0;
  int texture_height = 0;

  static BuiltAtlas of(const ImFontAtlas& atlas) { return {&atlas, atlas.Fonts.Size, atlas.TexWidth, atlas.TexHeight}; }
  bool is(const ImFontAtlas& other) const {
    return atlas == &other && font_count == other.Fonts.Size && texture_width == other.TexWidth &&
           texture_height == other.TexHeight;
  }
};

BuiltAtlas& loaded_fonts_atlas() {
  static BuiltAtlas atlas;
  return atlas;
}

// What the last load asked for, to build it again at another scale or with
// more characters.
struct FontLoad {
  float pixel_size = 0;
  CjkFace face = CjkFace::Japanese;
  std::string interface_text;
  float asked_scale = 1;
  float built_scale = 1;
  // The characters drawn text asked for since the start (glyph_demand.h),
  // kept for every later build; sorted, no repeats.
  std::vector<ImWchar> added;
  // The faces found for characters none of the interface fonts has
  // (font_fallback.h), by their index there, with the characters each draws
  // (sorted), merged after the interface fonts' own faces.
  std::map<std::size_t, std::vector<ImWchar>> fallback;
  // Characters drawn as nothing (joiners, variation selectors, direction
  // marks): a glyph of no width in every face, never looked for in a font.
  std::vector<ImWchar> invisible;
  // Characters no installed face has: drawn as the replacement mark.
  std::vector<ImWchar> unavailable;
};
FontLoad& font_load() {
  static FontLoad load;
  return load;
}

// Adds `c` to a sorted list; false when it was there.
bool insert_sorted(std::vector<ImWchar>& list, ImWchar c) {
  auto at = std::lower_bound(list.begin(), list.end(), c);
  if (at != list.end() && *at == c) return false;
  list.insert(at, c);
  return true;
}

const char* first_existing(const auto& files) {
  std::error_code error;
  for (const char* file : files) {
    if (std::filesystem::is_regular_file(file, error)) return file;
  }
  return nullptr;
}

// The font files, mapped once for the process's life: each build reads the
// tables and glyphs it needs in place, so a CJK collection costs the pages of
// the glyphs built rather than a 19 MB copy per face and build.
struct MappedFontFiles {
  std::map<std::string, platform::MappedFile, std::less<>> files;

  const platform::MappedFile* map(const char* path) {
    if (auto found = files.find(std::string_view(path)); found != files.end()) return &found->second;
    platform::SysResult<platform::MappedFile> mapped = platform::map_regular_file(path, kMaxFontFileBytes);
    if (!mapped || mapped->bytes().empty()) return nullptr;
    return &files.emplace(path, std::move(*mapped)).first->second;
  }
  // After a build: the glyphs are in the atlas, the files' pages need not
  // stay resident (about 8 MB for each CJK collection in a CJK language).
  void drop_resident_pages() const {
    for (const auto& file : files) file.second.drop_resident_pages();
  }
  bool holds(const void* data) const {
    return std::any_of(files.begin(), files.end(),
                       [&](const auto& file) { return file.second.bytes().data() == data; });
  }
};
MappedFontFiles& mapped_fonts() {
  static MappedFontFiles files;
  return files;
}

// Adds the mapped file as a face of the atlas; null when it cannot be mapped.
// The toolkit copies font data it does not own, so it is told it owns the
// mapping; release_font_data() takes that back before the toolkit would free
// it.
ImFont* add_mapped_font(ImFontAtlas& atlas, const char* path, float pixel_size, ImFontConfig config,
                        const ImWchar* ranges) {
  const platform::MappedFile* file = mapped_fonts().map(path);
  if (file == nullptr) return nullptr;
  config.FontData = const_cast<std::uint8_t*>(file->bytes().data());
  config.FontDataSize = static_cast<int>(file->bytes().size());
  config.FontDataOwnedByAtlas = true;
  config.SizePixels = pixel_size;
  config.GlyphRanges = ranges;
  std::snprintf(config.Name, sizeof(config.Name), "%s, %.0fpx", std::filesystem::path(path).filename().c_str(),
                static_cast<double>(pixel_size));
  return atlas.AddFont(&config);
}

// Once built, the atlas lets go of its font data: the mappings are taken back
// from it (they stay mapped for the next build), what it loaded itself (the
// toolkit's built-in font) is freed.
void release_font_data(ImFontAtlas& atlas) {
  for (ImFontConfig& config : atlas.ConfigData) {
    if (config.FontDataOwnedByAtlas && mapped_fonts().holds(config.FontData)) {
      config.FontData = nullptr;
      config.FontDataOwnedByAtlas = false;
    }
  }
  atlas.ClearInputData();
  mapped_fonts().drop_resident_pages();
}

// Symbols the interface draws besides letters: arrows, box drawing and
// geometric shapes (view-mode glyphs), general punctuation.
// The minus sign of the zoom buttons comes from the Latin face when it has
// it. The replacement mark is not among them: a font's tables span every
// code point up to its highest glyph (8 bytes each), so U+FFFD would cost
// half a megabyte a face at every start; it is built once text draws it
// (undecodable file text) or a character turns out to be in no face.
constexpr ImWchar kSymbolRanges[] = {0x2000, 0x206F, 0x2190, 0x21FF, 0x2212, 0x2212, 0x2500, 0x25FF, 0x2600, 0x26FF, 0};

// Latin, Greek, Cyrillic and the punctuation ("…", dashes, quotes) come from
// Inter; the merged CJK face only fills what Inter lacks.
constexpr ImWchar kLatinRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F, 0x20A0, 0x20CF,
                                    0x2100, 0x215F, 0x2212, 0x2212, 0x25B6, 0x25B6, 0x25C0, 0x25C0, 0};

// The glyph ranges of one build; they must stay alive until it is done.
struct BuildRanges {
  ImVector<ImWchar> latin;
  ImVector<ImWchar> cjk;
  ImVector<ImWchar> symbols;
  std::vector<FallbackFace> fallback_faces;
  std::vector<ImVector<ImWchar>> fallback;  // each face's characters
};

// The faces each interface font draws characters from, in the order the
// build takes them (the first that has a character among its ranges draws
// it), for the shaping of text in the same faces (text_shaping.h).
struct FontSources {
  std::vector<ShapingSource> faces;
  std::vector<const ImVector<ImWchar>*> ranges;  // into the build's ranges
  void add(const char* path, int index, bool colour, const ImVector<ImWchar>& face_ranges) {
    faces.push_back({path, index, colour});
    ranges.push_back(&face_ranges);
  }
};
struct BuiltSources {
  FontSources regular;
  FontSources bold;
  int pixel_height = 0;
  std::uint64_t build_count = 0;
  FontSources& of(ShapedFont font) { return font == ShapedFont::Bold ? bold : regular; }
};
BuiltSources& built_sources() {
  static BuiltSources sources;
  return sources;
}

bool in_ranges(const ImVector<ImWchar>& ranges, char32_t c) {
  for (int i = 0; i + 1 < ranges.Size && ranges[i] != 0; i += 2) {
    if (c >= ranges[i] && c <= ranges[i + 1]) return true;
  }
  return false;
}

// The Latin face takes the characters drawn text asked for first, so that a
// letter Inter has (Vietnamese, say) keeps its look; the CJK face gets the
// symbols, the interface's own texts and what drawn text asked for.
void make_ranges(BuildRanges& ranges, std::string_view interface_text, const std::vector<ImWchar>& added,
                 const std::map<std::size_t, std::vector<ImWchar>>& fallback) {
  ImFontGlyphRangesBuilder latin;
  latin.AddRanges(kLatinRanges);
  ImFontGlyphRangesBuilder cjk;
  cjk.AddRanges(kSymbolRanges);
  // The symbol face is asked for the same characters but gives only those
  // the two faces before it lack: a merged face never replaces a glyph.
  ImFontGlyphRangesBuilder symbols;
  if (!interface_text.empty()) {
    cjk.AddText(interface_text.data(), interface_text.data() + interface_text.size());
    symbols.AddText(interface_text.data(), interface_text.data() + interface_text.size());
  }
  for (const ImWchar c : added) {
    latin.AddChar(c);
    cjk.AddChar(c);
    symbols.AddChar(c);
  }
  ranges.latin.clear();
  ranges.cjk.clear();
  ranges.symbols.clear();
  latin.BuildRanges(&ranges.latin);
  cjk.BuildRanges(&ranges.cjk);
  symbols.BuildRanges(&ranges.symbols);
  ranges.fallback_faces.clear();
  ranges.fallback.clear();
  for (const auto& [index, characters] : fallback) {
    ImFontGlyphRangesBuilder face;
    for (const ImWchar c : characters) face.AddChar(c);
    ranges.fallback_faces.push_back(fallback_face(index));
    face.BuildRanges(&ranges.fallback.emplace_back());
  }
}

// One font: Inter (or the toolkit's own) with the CJK face merged in, and
// the symbol face after both when one is given.
ImFont* add_interface_font(ImFontAtlas& atlas, float pixel_size, CjkFace face, const BuildRanges& ranges,
                           const char* inter, const char* cjk, const char* symbols = nullptr,
                           FontSources* sources = nullptr) {
  ImFontConfig base;
  base.OversampleH = 1;
  base.OversampleV = 1;
  ImFont* font = nullptr;
  if (inter != nullptr) font = add_mapped_font(atlas, inter, pixel_size, base, ranges.latin.Data);
  if (font == nullptr) {
    base.SizePixels = pixel_size;
    font = atlas.AddFontDefault(&base);
    // The toolkit's own face is not one text can be shaped in.
    sources = nullptr;
  } else if (sources != nullptr) {
    sources->add(inter, 0, false, ranges.latin);
  }
  if (cjk != nullptr) {
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.FontNo = static_cast<int>(face);
    merge.OversampleH = 1;
    merge.OversampleV = 1;
    if (add_mapped_font(atlas, cjk, pixel_size, merge, ranges.cjk.Data) != nullptr && sources != nullptr) {
      sources->add(cjk, merge.FontNo, false, ranges.cjk);
    }
  }
  if (symbols != nullptr && ranges.symbols.Size > 1) {
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.OversampleH = 1;
    merge.OversampleV = 1;
    if (add_mapped_font(atlas, symbols, pixel_size, merge, ranges.symbols.Data) != nullptr && sources != nullptr) {
      sources->add(symbols, 0, false, ranges.symbols);
    }
  }
  return font;
}

// A glyph one or two texels tall (the underscore, the hyphen, the dashes)
// drawn smaller than it was built, as the small text style is, is a quad
// under a pixel high that can fall between two rows of pixel centres and
// leave nothing on screen. Such glyphs take the blank padding texel under
// them (and the one above, away from the atlas's top edge) into their quad:
// the same ink at its built size, a quad that always covers a pixel row when
// drawn smaller.
void thicken_thin_glyph_quads(ImFontAtlas& atlas) {
  if (atlas.TexHeight <= 0 || atlas.TexGlyphPadding < 1) return;
  const float texel = 1.0f / static_cast<float>(atlas.TexHeight);
  for (ImFont* font : atlas.Fonts) {
    for (ImFontGlyph& glyph : font->Glyphs) {
      if (!glyph.Visible) continue;
      const float texels = (glyph.V1 - glyph.V0) * static_cast<float>(atlas.TexHeight);
      if (texels > 2.5f) continue;
      const float height = glyph.Y1 - glyph.Y0;
      const float per_texel = texels > 0 ? height / texels : 1.0f;
      glyph.Y1 += per_texel;
      glyph.V1 += texel;
      if (glyph.V0 >= texel) {
        glyph.Y0 -= per_texel;
        glyph.V0 -= texel;
      }
    }
  }
}

// The faces found for other scripts and emoji, merged after a font's own
// ones, each for the characters it was found for. Colour faces keep their
// colours (the atlas is then built in RGBA: only once an emoji was drawn).
void add_fallback_faces(ImFontAtlas& atlas, float pixel_size, const BuildRanges& ranges,
                        FontSources* sources = nullptr) {
  for (std::size_t i = 0; i < ranges.fallback_faces.size(); ++i) {
    const FallbackFace& face = ranges.fallback_faces[i];
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.FontNo = face.index;
    merge.OversampleH = 1;
    merge.OversampleV = 1;
    if (face.colour) merge.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LoadColor | ImGuiFreeTypeBuilderFlags_Bitmap;
    if (add_mapped_font(atlas, face.path.c_str(), pixel_size, merge, ranges.fallback[i].Data) != nullptr &&
        sources != nullptr && !sources->faces.empty()) {
      sources->add(face.path.c_str(), face.index, face.colour, ranges.fallback[i]);
    }
  }
}

// The glyphs of shaped text (shaped_glyphs.h) built into the font of
// `which`: each face that has some is merged once more, for their code
// points only, which the build looks up by glyph index (glyph_index_lookup).
void add_shaped_glyph_faces(ImFontAtlas& atlas, float pixel_size, ShapedFont which) {
  static std::map<std::pair<ShapedFont, std::pair<std::string, int>>, ImVector<ImWchar>> face_ranges;
  for (auto at = face_ranges.begin(); at != face_ranges.end();) {
    at = at->first.first == which ? face_ranges.erase(at) : std::next(at);
  }
  std::map<std::pair<std::string, int>, std::pair<bool, std::vector<ImWchar>>> faces;
  const std::vector<ShapedGlyphKey>& glyphs = shaped_glyphs_to_build();
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].font != which) continue;
    auto& face = faces[{glyphs[i].face_path, glyphs[i].face_index}];
    face.first = glyphs[i].colour;
    face.second.push_back(static_cast<ImWchar>(kFirstShapedGlyph + i));
  }
  for (const auto& [face, glyph_list] : faces) {
    ImVector<ImWchar>& ranges = face_ranges[{which, face}];
    ranges.clear();
    for (const ImWchar c : glyph_list.second) {
      if (ranges.Size >= 2 && ranges[ranges.Size - 1] + 1 == c) {
        ranges[ranges.Size - 1] = c;
      } else {
        ranges.push_back(c);
        ranges.push_back(c);
      }
    }
    ranges.push_back(0);
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.FontNo = face.second;
    merge.OversampleH = 1;
    merge.OversampleV = 1;
    if (glyph_list.first) {
      merge.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LoadColor | ImGuiFreeTypeBuilderFlags_Bitmap;
    }
    add_mapped_font(atlas, face.first.c_str(), pixel_size, merge, ranges.Data);
  }
}

// The build asks, for each code point of a face's ranges, for its glyph:
// a shaped glyph's code point names a glyph of one face.
bool glyph_index_lookup(const ImFontConfig* source, unsigned int codepoint, unsigned int* glyph_index) {
  if (!is_shaped_glyph(static_cast<char32_t>(codepoint))) return false;
  *glyph_index = 0;
  const ShapedGlyphKey* key = shaped_glyph(static_cast<char32_t>(codepoint));
  if (key == nullptr || source == nullptr || source->FontNo != key->face_index) return true;
  const platform::MappedFile* file = mapped_fonts().map(key->face_path.c_str());
  if (file != nullptr && file->bytes().data() == source->FontData) *glyph_index = key->glyph;
  return true;
}

// The build made each shaped glyph at its face's own place and advance; the
// shaper's offsets and advance are applied to it.
void place_shaped_glyphs(const InterfaceFonts& fonts) {
  const std::vector<ShapedGlyphKey>& glyphs = shaped_glyphs_to_build();
  if (glyphs.empty()) return;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const ShapedGlyphKey& key = glyphs[i];
    ImFont* font = key.font == ShapedFont::Bold ? fonts.bold : fonts.regular;
    if (font == nullptr) continue;
    auto* glyph = const_cast<ImFontGlyph*>(font->FindGlyphNoFallback(static_cast<ImWchar>(kFirstShapedGlyph + i)));
    if (glyph == nullptr) continue;
    const auto dx = static_cast<float>(key.x_offset);
    const auto dy = static_cast<float>(key.y_offset);
    glyph->X0 += dx;
    glyph->X1 += dx;
    glyph->Y0 -= dy;
    glyph->Y1 -= dy;
    glyph->AdvanceX = static_cast<float>(key.advance);
  }
  for (ImFont* font : {fonts.regular, fonts.bold}) {
    if (font != nullptr) font->BuildLookupTable();
  }
  mark_shaped_glyphs_built();
}

// Glyphs of no width for the characters drawn as nothing, in each face
// that lacks them.
void add_invisible_glyphs(const InterfaceFonts& fonts, const std::vector<ImWchar>& invisible) {
  if (invisible.empty()) return;
  for (ImFont* font : {fonts.regular, fonts.bold, fonts.italic, fonts.monospace}) {
    if (font == nullptr) continue;
    for (const ImWchar c : invisible) {
      if (font->FindGlyphNoFallback(c) == nullptr) font->AddGlyph(nullptr, c, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    font->BuildLookupTable();
  }
}

InterfaceFonts load_fonts(ImFontAtlas& atlas, float pixel_size, CjkFace face, const FontLoad& load) {
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  ImGuiFreeType::SetGlyphIndexLookup(glyph_index_lookup);
  // The shaped glyphs' advances and offsets are those of one pixel size.
  BuiltSources& sources = built_sources();
  if (sources.pixel_height != static_cast<int>(pixel_size)) forget_shaped_glyphs();
  const std::uint64_t builds = sources.build_count;
  sources = {};
  sources.build_count = builds;
  sources.pixel_height = static_cast<int>(pixel_size);
  ++sources.build_count;
  static BuildRanges ranges;
  make_ranges(ranges, load.interface_text, load.added, load.fallback);
  const char* inter = first_existing(kInterFiles);
  const char* cjk = first_existing(kCjkFiles);
  InterfaceFonts fonts;
  fonts.regular = add_interface_font(atlas, pixel_size, face, ranges, inter, cjk, first_existing(kSymbolFiles),
                                     &sources.regular);
  add_fallback_faces(atlas, pixel_size, ranges, &sources.regular);
  add_shaped_glyph_faces(atlas, pixel_size, ShapedFont::Regular);
  fonts.loaded = inter != nullptr || cjk != nullptr;
  const char* inter_bold = first_existing(kInterBoldFiles);
  const char* cjk_bold = first_existing(kCjkBoldFiles);
  if (inter_bold != nullptr || cjk_bold != nullptr) {
    fonts.bold = add_interface_font(atlas, pixel_size, face, ranges, inter_bold, cjk_bold,
                                    first_existing(kSymbolBoldFiles), &sources.bold);
    add_fallback_faces(atlas, pixel_size, ranges, &sources.bold);
    add_shaped_glyph_faces(atlas, pixel_size, ShapedFont::Bold);
  }
  // Italic and monospace faces of the Latin letters only: CJK text has no
  // italic and its glyphs are already as wide as two columns, so the text
  // drawing takes those characters from the regular face (merged with the
  // CJK one). Merging the CJK ranges again would double the atlas and the
  // start-up time for glyphs that look the same.
  if (const char* italic = first_existing(kInterItalicFiles); italic != nullptr) {
    fonts.italic = add_interface_font(atlas, pixel_size, face, ranges, italic, nullptr);
  }
  if (const char* mono = first_existing(kMonospaceFiles); mono != nullptr) {
    fonts.monospace = add_interface_font(atlas, pixel_size, face, ranges, mono, nullptr);
  }
  atlas.Build();
  thicken_thin_glyph_quads(atlas);
  place_shaped_glyphs(fonts);
  add_invisible_glyphs(fonts, load.invisible);
  release_font_data(atlas);
  loaded_fonts() = fonts;
  loaded_fonts_atlas() = BuiltAtlas::of(atlas);
  return fonts;
}

}  // namespace

InterfaceFonts interface_fonts() {
  // The faces are pointers into the atlas they were built into: they are
  // handed out only while the current context draws with that atlas, and
  // each only while that atlas still holds it, so a face of a freed atlas is
  // never used.
  if (ImGui::GetCurrentContext() == nullptr) return {};
  const ImFontAtlas* current = ImGui::GetIO().Fonts;
  if (current == nullptr || !loaded_fonts_atlas().is(*current)) return {};
  const InterfaceFonts& built = loaded_fonts();
  const auto held = [&](ImFont* face) { return face != nullptr && current->Fonts.contains(face) ? face : nullptr; };
  InterfaceFonts fonts;
  fonts.regular = held(built.regular);
  if (fonts.regular == nullptr) return {};
  fonts.bold = held(built.bold);
  fonts.italic = held(built.italic);
  fonts.monospace = held(built.monospace);
  fonts.loaded = built.loaded;
  return fonts;
}

bool interface_fonts_built_into(const ImFontAtlas& atlas) {
  ImFont* regular = loaded_fonts().regular;
  return loaded_fonts_atlas().is(atlas) && regular != nullptr && atlas.Fonts.contains(regular);
}

namespace {

InterfaceFonts load_at_asked_scale(ImFontAtlas& atlas, float pixel_size, CjkFace face,
                                   std::string_view interface_text) {
  FontLoad& load = font_load();
  if (load.interface_text.data() != interface_text.data()) load.interface_text.assign(interface_text);
  load.pixel_size = pixel_size;
  load.face = face;
  load.built_scale = load.asked_scale;
  return load_fonts(atlas, pixel_size * load.built_scale, face, load);
}

}  // namespace

bool load_interface_fonts(ImFontAtlas& atlas, float pixel_size, CjkFace face, std::string_view interface_text) {
  return load_at_asked_scale(atlas, pixel_size, face, interface_text).loaded;
}

InterfaceFonts load_interface_fonts_with_bold(ImFontAtlas& atlas, float pixel_size, CjkFace face,
                                              std::string_view interface_text) {
  return load_at_asked_scale(atlas, pixel_size, face, interface_text);
}

void set_interface_font_scale(float scale) {
  if (std::isfinite(scale) && scale > 0) font_load().asked_scale = scale;
}

float interface_font_scale_asked() { return font_load().asked_scale; }

float interface_font_built_scale() { return font_load().built_scale; }

namespace {

// Characters that draw as nothing: joiners, variation selectors, direction
// and format marks (the tags of subdivision flags are left out of the text
// drawn: text_drawing.h).
constexpr ImWchar kReplacementCharacter = 0xFFFD;

bool draws_as_nothing(ImWchar c) {
  return c == 0x034F || c == 0x061C || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

}  // namespace

bool rebuild_interface_fonts_if_needed(ImFontAtlas& atlas) {
  FontLoad& load = font_load();
  if (load.pixel_size <= 0) return false;
  const bool new_scale = load.asked_scale != load.built_scale;
  bool changed = false;
  // Characters drawn for the first time: tried with the interface fonts'
  // own faces first (CJK text needs no lookup), then looked for elsewhere.
  // Emoji go to the font thread at once: the symbol face has monochrome
  // emoticons that would stand in for the colour ones.
  std::vector<ImWchar> tried;
  std::vector<char32_t> look_up;
  for (const char32_t drawn : take_missing_glyphs()) {
    const auto c = static_cast<ImWchar>(drawn);
    if (draws_as_nothing(c)) {
      changed = insert_sorted(load.invisible, c) || changed;
    } else if (is_emoji_character(drawn)) {
      look_up.push_back(drawn);
    } else if (insert_sorted(load.added, c)) {
      tried.push_back(c);
      changed = true;
    }
  }
  FallbackAnswers answers = take_fallback_answers();
  for (const auto& [c, face] : answers.found)
    changed = insert_sorted(load.fallback[face], static_cast<ImWchar>(c)) || changed;
  // A character no face has is drawn as the replacement mark; a text that
  // holds it could not be shaped before this was known and is shaped anew
  // with the next build.
  for (const char32_t c : answers.unavailable) {
    changed = insert_sorted(load.unavailable, static_cast<ImWchar>(c)) || changed;
  }
  if (!answers.unavailable.empty()) changed = insert_sorted(load.added, kReplacementCharacter) || changed;
  changed = shaped_glyphs_waiting() || changed;
  if (!new_scale && !changed) {
    find_fallback_faces(look_up);
    return false;
  }
  load.built_scale = load.asked_scale;
  const InterfaceFonts built = load_fonts(atlas, load.pixel_size * load.built_scale, load.face, load);
  for (const ImWchar c : tried) {
    if (built.regular != nullptr && built.regular->FindGlyphNoFallback(c) == nullptr) look_up.push_back(c);
  }
  // A face that was found but whose glyph the build could not make.
  for (const auto& [c, face] : answers.found) {
    if (built.regular != nullptr && built.regular->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) {
      insert_sorted(load.unavailable, static_cast<ImWchar>(c));
    }
  }
  find_fallback_faces(look_up);
  return true;
}

std::span<const ShapingSource> interface_font_sources(ShapedFont font) { return built_sources().of(font).faces; }

std::optional<std::size_t> interface_font_source_of(ShapedFont font, char32_t c) {
  const FontSources& sources = built_sources().of(font);
  for (std::size_t i = 0; i < sources.faces.size(); ++i) {
    if (in_ranges(*sources.ranges[i], c) && source_has_character(sources.faces[i], c)) return i;
  }
  return std::nullopt;
}

int interface_font_pixel_height() { return built_sources().pixel_height; }

std::uint64_t interface_font_build_count() { return built_sources().build_count; }

std::vector<char32_t> characters_no_face_has() {
  const std::vector<ImWchar>& unavailable = font_load().unavailable;
  return {unavailable.begin(), unavailable.end()};
}

}  // namespace quillmere::shell
