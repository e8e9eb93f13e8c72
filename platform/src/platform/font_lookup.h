#pragma once
// The installed font faces that can draw a character, as fontconfig ranks
// them: the font fallback of text whose characters no interface font has.

#include <string>
#include <vector>

namespace quillmere::platform {

struct InstalledFace {
  std::string path;
  int index = 0;        // the face in a collection file
  bool colour = false;  // colour glyphs (emoji)
};

// The faces that have `character`, best first (at most a few); colour faces
// first when `prefer_colour`. Empty when none has it or fontconfig is not
// available. Any thread; the first call reads fontconfig's configuration.
std::vector<InstalledFace> installed_faces_for_character(char32_t character, bool prefer_colour);

}  // namespace quillmere::platform
