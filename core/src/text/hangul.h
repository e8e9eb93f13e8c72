#pragma once
// Hangul composition for display: names written by some file systems and
// tools arrive as conjoining jamo and would draw as loose letters.

#include <string>
#include <string_view>

namespace quillmere {

// Every leading consonant (U+1100..U+1112) followed by a vowel (U+1161..U+1175)
// and an optional trailing consonant (U+11A8..U+11C2) becomes its precomposed
// syllable; every other byte is copied unchanged (invalid UTF-8 included).
std::string precompose_hangul_syllables(std::string_view text);

}  // namespace quillmere
