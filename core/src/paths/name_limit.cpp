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
  return text.substr(0, end);
}

std::string name_within_limit(std::string_view prefix, std::string_view stem, std::string_view tail) {
  std::string name(prefix);
  const std::size_t fixed = prefix.size() + tail.size();
  if (fixed >= name_max_bytes) {
    name.append(utf8_prefix_within(tail, name_max_bytes > prefix.size() ? name_max_bytes - prefix.size() : 0));
    return name;
  }
  name.append(utf8_prefix_within(stem, name_max_bytes - fixed));
  name.append(tail);
  return name;
}

}  // namespace quillmere
