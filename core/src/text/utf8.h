#pragma once
// Byte-level UTF-8 helpers. Paths are byte strings; texts are UTF-8.

#include <string>
#include <string_view>

namespace quillmere {

bool is_valid_utf8(std::string_view bytes);

// The character at `at` (advanced past it); U+FFFD for a broken sequence,
// one byte consumed.
char32_t decode_utf8_character(std::string_view text, std::size_t& at);
// The character's UTF-8 bytes at the end of `out`.
void append_utf8(std::string& out, char32_t c);

// Every maximal invalid sequence becomes one U+FFFD, so the result is always
// valid UTF-8.
std::string lossy_utf8(std::string_view bytes);

// `edited`, a text edited from lossy_utf8(original), with the bytes of
// `original` back wherever the edit left them: its parts before the first
// change and after the last keep their own bytes, so a U+FFFD left alone is
// the byte it stood for, not U+FFFD.
std::string restore_lossy_utf8_bytes(std::string_view original, std::string_view edited);

// Only A-Z become a-z; every other byte is unchanged (never a locale rule).
std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace quillmere
