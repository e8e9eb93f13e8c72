#pragma once
// Unicode rules that are not locale rules: full lower-casing and the
// White_Space property.

#include <string>
#include <string_view>

namespace quillmere {

// Full Unicode lower-casing (context-sensitive final sigma included), the
// same for every locale. Invalid UTF-8 is first made lossy.
std::string unicode_lower(std::string_view text);

// The form in which two spellings of the same text compare equal: NFC, full
// Unicode case folding (locale-independent), NFC again, so "Café" with a
// precomposed é and "cafe" + U+0301 give the same bytes. ASCII text is only
// lower-cased. Invalid UTF-8 is first made lossy. For comparing only: a name
// on disk is never rewritten with it.
std::string unicode_fold(std::string_view text);
// NFC alone (ASCII text as it is; invalid UTF-8 made lossy first).
std::string unicode_nfc(std::string_view text);

bool is_unicode_whitespace(char32_t code_point);
// A letter or a digit in the Unicode sense: the Alphabetic property or a
// numeric category (Nd, Nl, No).
bool is_unicode_alphanumeric(char32_t code_point);
// Removes Unicode white space from both ends.
std::string_view trim_unicode_whitespace(std::string_view text);
bool contains_unicode_whitespace(std::string_view text);

}  // namespace quillmere
