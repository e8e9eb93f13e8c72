#pragma once
// Names the system makes up (free names, set-aside names, hidden companions)
// must fit the file system's limit of 255 bytes per name, or the call that
// creates them fails with "File name too long".

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmere {

inline constexpr std::size_t name_max_bytes = 255;

// The longest start of `text` of at most `bytes` bytes that does not end
// inside a UTF-8 sequence.
std::string_view utf8_prefix_within(std::string_view text, std::size_t bytes);

// prefix + stem + tail, the stem shortened at a UTF-8 boundary so that the
// whole name fits; the prefix and the tail (a number, an extension, a
// fixed suffix) are kept. Only when they alone are too long is the tail cut
// from its end as well.
std::string name_within_limit(std::string_view prefix, std::string_view stem, std::string_view tail);
// The same within `limit` bytes, for names that must leave room for more.
std::string name_within(std::size_t limit, std::string_view prefix, std::string_view stem, std::string_view tail);

}  // namespace quillmere
