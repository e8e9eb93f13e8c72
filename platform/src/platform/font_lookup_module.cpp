// The font lookup module: fontconfig behind the calls of font_lookup_calls.h,
// loaded the first time drawn text needs a character no interface font has.

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <mutex>

#include "platform/font_lookup_calls.h"

namespace quillmere::platform {

namespace {

FcConfig* font_configuration() {
  // Read once (the configuration files and the font caches): tens of
  // milliseconds the first time.
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

std::mutex& lookup_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Appends the sorted fonts that have `character` (colour ones only, or
// monochrome ones only) and are not listed yet.
void add_faces(FcFontSet* sorted, FcChar32 character, bool colour, FontLookupFace* faces, std::size_t capacity,
               std::size_t& count) {
  for (int i = 0; i < sorted->nfont && count < capacity; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !FcCharSetHasChar(charset, character)) {
      continue;
    }
    FcBool is_colour = FcFalse;
    FcPatternGetBool(font, FC_COLOR, 0, &is_colour);
    if ((is_colour == FcTrue) != colour) continue;
    // Faces of fixed-size bitmaps (PCF and the like) are not drawn at the
    // interface's sizes; colour bitmap faces are scaled when built.
    FcBool scalable = FcFalse;
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    if (scalable != FcTrue && is_colour != FcTrue) continue;
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) continue;
    const std::size_t length = std::strlen(reinterpret_cast<const char*>(file));
    if (length == 0 || length >= sizeof(faces[0].path)) continue;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    bool listed = false;
    for (std::size_t j = 0; j < count; ++j) {
      listed =
          listed || (faces[j].index == index && std::strcmp(faces[j].path, reinterpret_cast<const char*>(file)) == 0);
    }
    if (listed) continue;
    FontLookupFace& face = faces[count++];
    std::memcpy(face.path, file, length + 1);
    face.index = index;
    face.colour = is_colour == FcTrue;
  }
}

std::size_t faces_for_character(std::uint32_t character, bool prefer_colour, FontLookupFace* faces,
                                std::size_t capacity) {
  std::lock_guard lock(lookup_mutex());
  FcConfig* config = font_configuration();
  if (config == nullptr || faces == nullptr || capacity == 0) return 0;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* charset = FcCharSetCreate();
  FcCharSetAddChar(charset, character);
  FcPatternAddCharSet(pattern, FC_CHARSET, charset);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  if (prefer_colour) FcPatternAddBool(pattern, FC_COLOR, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(config, pattern, FcTrue, nullptr, &result);
  std::size_t count = 0;
  if (sorted != nullptr) {
    if (prefer_colour) add_faces(sorted, character, true, faces, capacity, count);
    add_faces(sorted, character, false, faces, capacity, count);
    if (!prefer_colour) add_faces(sorted, character, true, faces, capacity, count);
    FcFontSetDestroy(sorted);
  }
  FcCharSetDestroy(charset);
  FcPatternDestroy(pattern);
  return count;
}

constexpr FontLookupCalls kCalls{faces_for_character};

}  // namespace

}  // namespace quillmere::platform

extern "C" __attribute__((visibility("default"))) const void* quillmere_module_calls(const char* stamp) {
  return std::strcmp(stamp, QUILLMERE_MODULE_STAMP) == 0 ? &quillmere::platform::kCalls : nullptr;
}
