#pragma once
// The four interface tables, built into the program as constant texts.
#include <string_view>

namespace quillmere::native {
std::string_view native_english_language_table();
std::string_view native_korean_language_table();
std::string_view native_japanese_language_table();
std::string_view native_simplified_chinese_language_table();
}  // namespace quillmere::native
