#pragma once
// The calls of the font lookup module (quillmere-fonts.so,
// font_lookup_module.cpp), through which installed_faces_for_character asks
// fontconfig. A module of its own so that a start whose text the interface
// fonts cover never maps fontconfig or reads its caches.

#include <cstddef>
#include <cstdint>

namespace quillmere::platform {

inline constexpr const char* kFontLookupModuleFile = "quillmere-fonts.so";

struct FontLookupFace {
  char path[1024];
  int index;    // the face in a collection
  bool colour;  // fontconfig says its glyphs are in colour
};

struct FontLookupCalls {
  // The installed faces that have `character`, in fontconfig's order of
  // preference for sans-serif text (colour faces first when asked for); at
  // most `capacity` of them in `faces`, their count given.
  std::size_t (*faces_for_character)(std::uint32_t character, bool prefer_colour, FontLookupFace* faces,
                                     std::size_t capacity);
};

}  // namespace quillmere::platform
