#pragma once
// Unicode rules that are not locale rules: full lower-casing and the
// White_Space property.

#include <string>
#include <string_view>

namespace quillmere {

// Full Unicode lower-casing (context-sensitive final sigma included), the
// same for every locale. Invalid UTF-8 is first made lossy.
std::string unicode_lower(std::string_view text);

bool is_unicode_whitespace(char32_t code_point);
// A letter or a digit in the Unicode sense: the Alphabetic property or a
// numeric category (Nd, Nl, No).
bool is_unicode_alphanumeric(char32_t code_point);
// Removes Unicode white space from both ends.
std::string_view trim_unicode_whitespace(std::string_view text);
bool contains_unicode_whitespace(std::string_view text);

}  // namespace quillmere
