#include "shell/window_fonts.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <array>
#include <filesystem>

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

const char* first_existing(const auto& files) {
  std::error_code error;
  for (const char* file : files) {
    if (std::filesystem::is_regular_file(file, error)) return file;
  }
  return nullptr;
}

// Symbols the interface draws besides letters: arrows, box drawing and
// geometric shapes (view-mode glyphs), general punctuation.
constexpr ImWchar kSymbolRanges[] = {0x2000, 0x206F, 0x2190, 0x21FF, 0x2500, 0x25FF, 0x2600, 0x26FF, 0};

}  // namespace

bool load_interface_fonts(ImFontAtlas& atlas, float pixel_size, CjkFace face, std::string_view interface_text) {
  atlas.Clear();
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();

  const char* inter = first_existing(kInterFiles);
  const char* cjk = first_existing(kCjkFiles);

  ImFontConfig base;
  base.OversampleH = 1;
  base.OversampleV = 1;
  if (inter != nullptr) {
    // Latin, Greek, Cyrillic and the punctuation ("…", dashes, quotes) come
    // from Inter; the merged CJK face only fills what Inter lacks.
    static const ImWchar inter_ranges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF,
                                           0x2000, 0x206F, 0x20A0, 0x20CF, 0x2100, 0x215F, 0};
    atlas.AddFontFromFileTTF(inter, pixel_size, &base, inter_ranges);
  } else {
    base.SizePixels = pixel_size;
    atlas.AddFontDefault(&base);
  }

  // The ranges must stay alive until the atlas is built.
  static ImVector<ImWchar> ranges;
  ranges.clear();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(atlas.GetGlyphRangesKorean());
  builder.AddRanges(atlas.GetGlyphRangesJapanese());
  builder.AddRanges(atlas.GetGlyphRangesChineseSimplifiedCommon());
  builder.AddRanges(kSymbolRanges);
  if (!interface_text.empty()) builder.AddText(interface_text.data(), interface_text.data() + interface_text.size());
  builder.BuildRanges(&ranges);

  if (cjk != nullptr) {
    ImFontConfig merge;
    merge.MergeMode = true;
    merge.FontNo = static_cast<int>(face);
    merge.OversampleH = 1;
    merge.OversampleV = 1;
    atlas.AddFontFromFileTTF(cjk, pixel_size, &merge, ranges.Data);
  }
  atlas.Build();
  // The font files (19 MB for the CJK collection) are no longer needed.
  atlas.ClearInputData();
  return inter != nullptr || cjk != nullptr;
}

}  // namespace quillmere::shell
