#include "text/hangul.h"

#include <gtest/gtest.h>

#include <string>

#include "text/unicode_text.h"

namespace quillmere {
namespace {

TEST(HangulTest, ConjoiningJamoBecomeSyllables) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"\u1112\u1161\u11AB\u1100\u1173\u11AF", "\uD55C\uAE00"},  // 한글, with trailing consonants
      {"\u1100\u1161", "\uAC00"},                                // 가: the first syllable
      {"\u1112\u1175\u11C2", "\uD7A3"},                          // 힣: the last syllable
      {"a\u1100\u1161.txt", "a\uAC00.txt"},
      {"\u1100", "\u1100"},                // a lone leading consonant stays
      {"\u1100\u11A8", "\u1100\u11A8"},    // leading + trailing without a vowel stays
      {"\u1161\u1100", "\u1161\u1100"},    // vowel first stays
      {"\uAC00\u11A8", "\uAC00\u11A8"},    // an already composed syllable is left alone
      {"plain", "plain"},
      {"\xE1\x84", "\xE1\x84"},            // truncated bytes are copied
      {"\xFF\u1100\u1161", "\xFF\uAC00"},  // invalid bytes are copied
  };
  for (const auto& c : cases) EXPECT_EQ(precompose_hangul_syllables(c.input), c.expected) << c.input;
}

TEST(UnicodeTextTest, AlphanumericInTheUnicodeSense) {
  EXPECT_TRUE(is_unicode_alphanumeric(U'a'));
  EXPECT_TRUE(is_unicode_alphanumeric(U'7'));
  EXPECT_TRUE(is_unicode_alphanumeric(U'\u00E9'));  // é
  EXPECT_TRUE(is_unicode_alphanumeric(U'\uD55C'));  // 한
  EXPECT_TRUE(is_unicode_alphanumeric(U'\u0663'));  // Arabic-Indic three
  EXPECT_TRUE(is_unicode_alphanumeric(U'\u2163'));  // Roman numeral four (Nl)
  EXPECT_FALSE(is_unicode_alphanumeric(U'_'));
  EXPECT_FALSE(is_unicode_alphanumeric(U'('));
  EXPECT_FALSE(is_unicode_alphanumeric(U' '));
  EXPECT_FALSE(is_unicode_alphanumeric(U'\u2605'));  // ★
}

}  // namespace
}  // namespace quillmere
