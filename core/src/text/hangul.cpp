/*
 * Composes sequences of Hangul jamo into syllables by arithmetic on their code points. The text is
 * scanned once: decode_jamo reads a candidate at a position, the caller checks its range, and
 * whatever does not form a syllable is copied byte by byte.
 */
#include "text/hangul.h"

#include <cstdint>

namespace quillmere {
namespace {

constexpr char32_t leading_first = 0x1100, leading_last = 0x1112;
constexpr char32_t vowel_first = 0x1161, vowel_last = 0x1175;
// The base lies one below the first trailing consonant, so that U+11A8 has index 1 and index 0
// stands for none.
constexpr char32_t trailing_base = 0x11A7, trailing_first = 0x11A8, trailing_last = 0x11C2;
constexpr char32_t syllable_base = 0xAC00;

// Every jamo of the three ranges is a three-byte sequence E1 84..87 xx.
bool decode_jamo(std::string_view text, std::size_t at, char32_t& code_point) {
  // This check lets callers probe at or past the end of the text and simply get false.
  if (at + 3 > text.size()) return false;
  const auto b0 = static_cast<std::uint8_t>(text[at]);
  const auto b1 = static_cast<std::uint8_t>(text[at + 1]);
  const auto b2 = static_cast<std::uint8_t>(text[at + 2]);
  if (b0 != 0xE1 || b1 < 0x84 || b1 > 0x87 || (b2 & 0xC0) != 0x80) return false;
  // E1 84 80 gives 0x1000 + 0x100 + 0 = U+1100.
  code_point = (char32_t{0x1} << 12) | (char32_t(b1 & 0x3F) << 6) | char32_t(b2 & 0x3F);
  return true;
}

void append_utf8(std::string& out, char32_t c) {
  // Precomposed syllables lie in U+AC00..U+D7A3: three bytes.
  out.push_back(static_cast<char>(0xE0 | (c >> 12)));
  out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

}  // namespace

std::string precompose_hangul_syllables(std::string_view text) {
  // Without an E1 byte there can be no jamo, so the scan is skipped.
  if (text.find('\xE1') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t leading = 0, vowel = 0;
    if (decode_jamo(text, at, leading) && leading >= leading_first && leading <= leading_last &&
        decode_jamo(text, at + 3, vowel) && vowel >= vowel_first && vowel <= vowel_last) {
      // Syllables are ordered by leading consonant, 21 vowels and 28 trailing choices. U+1112,
      // U+1161, U+11AB: (18 * 21 + 0) * 28 = 10584 gives U+D558, and the trailing index 4 makes it
      // U+D55C.
      char32_t syllable = syllable_base + ((leading - leading_first) * 21 + (vowel - vowel_first)) * 28;
      at += 6;
      char32_t trailing = 0;
      if (decode_jamo(text, at, trailing) && trailing >= trailing_first && trailing <= trailing_last) {
        syllable += trailing - trailing_base;
        at += 3;
      }
      append_utf8(out, syllable);
      continue;
    }
    out.push_back(text[at]);
    ++at;
  }
  return out;
}

}  // namespace quillmere
