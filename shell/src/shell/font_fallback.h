#pragma once
// The font fallback of drawn text: for a character no interface font has, an
// installed face that has it (fontconfig, platform/font_lookup.h), looked up
// on a font thread of its own so that no frame waits for fontconfig. The
// answer is kept per block of 128 characters (a script's letters mostly come
// from one face), so a Thai name asks once, not once a letter; a character
// no installed face has is answered as such and never asked for again.
//
// Emoji ask for a colour face first; a face is taken only when FreeType can
// draw the character from it (a colour face whose bitmaps FreeType cannot
// decode gives way to the next one, a monochrome emoji face say).

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quillmere::shell {

struct FallbackFace {
  std::string path;
  int index = 0;  // the face in a collection file
  bool colour = false;
};

// Asks for faces for `characters` (answered on the font thread, which wakes
// the window when it has answers).
void find_fallback_faces(std::span<const char32_t> characters);

// Some character asked for is not answered yet.
bool fallback_lookups_pending();

struct FallbackAnswers {
  std::vector<std::pair<char32_t, std::size_t>> found;  // the character and its face (fallback_face)
  std::vector<char32_t> unavailable;                    // in no installed face
};

// The answers since the last call.
FallbackAnswers take_fallback_answers();

// A face of an answer; the faces found are kept for the process's life.
FallbackFace fallback_face(std::size_t index);

// Whether a character is drawn from an emoji face, colour first.
bool is_emoji_character(char32_t c);

// Blocks until every character asked for is answered (for tests).
void wait_for_fallback_lookups();

}  // namespace quillmere::shell
