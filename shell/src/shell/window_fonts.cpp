#include "shell/window_fonts.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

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

InterfaceFonts& loaded_fonts() {
  static InterfaceFonts fonts;
  return fonts;
}

// What the last load asked for, to build it again at another scale.
struct FontLoad {
  float pixel_size = 0;
  CjkFace face = CjkFace::Japanese;
  std::string interface_text;
  float asked_scale = 1;
  float built_scale = 1;
};
FontLoad& font_load() {
  static FontLoad load;
  return load;
}

const char* first_existing(const auto& files) {
  std::error_code error;
  for (const char* file : files) {
    if (std::filesystem::is_regular_file(file, error)) return file;
  }
  return nullptr;
}

// Symbols the interface draws besides letters: arrows, box drawing and
// geometric shapes (view-mode glyphs), general punctuation.
// The minus sign of the zoom buttons and the replacement character of
// undecodable file text come from the Latin face when it has them.
constexpr ImWchar kSymbolRanges[] = {0x2000, 0x206F, 0x2190, 0x21FF, 0x2212, 0x2212, 0x2500, 0x25FF,
                                     0x2600, 0x26FF, 0xFFFD, 0xFFFD, 0};

// One font: Inter (or the toolkit's own) with the CJK face merged in.
ImFont* add_interface_font(ImFontAtlas& atlas, float pixel_size, CjkFace face, const ImWchar* cjk_ranges,
                           const char* inter, const char* cjk) {
  ImFontConfig base;
  base.OversampleH = 1;
  base.OversampleV = 1;
  ImFont* font = nullptr;
  if (inter != nullptr) {
    // Latin, Greek, Cyrillic and the punctuation ("…", dashes, quotes) come
    // from Inter; the merged CJK face only fills what Inter lacks.
    static const ImWchar inter_ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F, 0x20A0,
                                           0x20CF, 0x2100, 0x215F, 0x2212, 0x2212, 0x25B6, 0x25B6, 0x25C0, 0x25C0,
                                           0xFFFD, 0xFFFD, 0};
    font = atlas.AddFontFromFileTTF(inter, pixel_size, &base, inter_ranges);
  } else {
    base.SizePixels = pixel_size;
    font = atlas.AddFontDefault(&base);
  }
  if (cjk != nullptr) {
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.FontNo = static_cast<int>(face);
    merge.OversampleH = 1;
    merge.OversampleV = 1;
    atlas.AddFontFromFileTTF(cjk, pixel_size, &merge, cjk_ranges);
  }
  return font;
}

// The ranges must stay alive until the atlas is built.
const ImWchar* cjk_ranges_for(ImFontAtlas& atlas, std::string_view interface_text) {
  static ImVector<ImWchar> ranges;
  ranges.clear();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(atlas.GetGlyphRangesKorean());
  builder.AddRanges(atlas.GetGlyphRangesJapanese());
  builder.AddRanges(atlas.GetGlyphRangesChineseSimplifiedCommon());
  builder.AddRanges(kSymbolRanges);
  if (!interface_text.empty()) builder.AddText(interface_text.data(), interface_text.data() + interface_text.size());
  builder.BuildRanges(&ranges);
  return ranges.Data;
}

InterfaceFonts load_fonts(ImFontAtlas& atlas, float pixel_size, CjkFace face, std::string_view interface_text) {
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  const char* inter = first_existing(kInterFiles);
  const char* cjk = first_existing(kCjkFiles);
  const ImWchar* ranges = cjk_ranges_for(atlas, interface_text);
  InterfaceFonts fonts;
  fonts.regular = add_interface_font(atlas, pixel_size, face, ranges, inter, cjk);
  fonts.loaded = inter != nullptr || cjk != nullptr;
  const char* inter_bold = first_existing(kInterBoldFiles);
  const char* cjk_bold = first_existing(kCjkBoldFiles);
  if (inter_bold != nullptr || cjk_bold != nullptr) {
    fonts.bold = add_interface_font(atlas, pixel_size, face, ranges, inter_bold, cjk_bold);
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
  // The font files (19 MB for each CJK collection) are no longer needed.
  atlas.ClearInputData();
  loaded_fonts() = fonts;
  return fonts;
}

}  // namespace

const InterfaceFonts& interface_fonts() { return loaded_fonts(); }

namespace {

InterfaceFonts load_at_asked_scale(ImFontAtlas& atlas, float pixel_size, CjkFace face, std::string_view interface_text) {
  FontLoad& load = font_load();
  if (load.interface_text.data() != interface_text.data()) load.interface_text.assign(interface_text);
  load.pixel_size = pixel_size;
  load.face = face;
  load.built_scale = load.asked_scale;
  return load_fonts(atlas, pixel_size * load.built_scale, face, load.interface_text);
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

bool rebuild_interface_fonts_for_scale(ImFontAtlas& atlas) {
  FontLoad& load = font_load();
  if (load.pixel_size <= 0 || load.asked_scale == load.built_scale) return false;
  load.built_scale = load.asked_scale;
  load_fonts(atlas, load.pixel_size * load.built_scale, load.face, load.interface_text);
  return true;
}

}  // namespace quillmere::shell
