#include "paths/name_limit.h"

namespace quillmere {

namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string_view utf8_prefix_within(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  // Cutting before a continuation byte would split the character it belongs to.
  while (end > 0 && is_continuation_byte(text[end])) --end;
  // Bytes that are no UTF-8 at all have no character to keep whole.
  if (end == 0) end = bytes;
  return text.substr(0, end);
}

std::string name_within_limit(std::string_view prefix, std::string_view stem, std::string_view tail) {
  return name_within(name_max_bytes, prefix, stem, tail);
}

std::string name_within(std::size_t limit, std::string_view prefix, std::string_view stem, std::string_view tail) {
  std::string name(prefix);
  const std::size_t fixed = prefix.size() + tail.size();
  if (fixed >= limit) {
    name.append(utf8_prefix_within(tail, limit > prefix.size() ? limit - prefix.size() : 0));
    return name;
  }
  name.append(utf8_prefix_within(stem, limit - fixed));
  name.append(tail);
  return name;
}

}  // namespace quillmere
