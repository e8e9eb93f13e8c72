/*
 * Turns the command line's strings into checked values and tests bytes for UTF-8. The argument
 * parser takes its size from the number parser and adds the range check. Both answer with an empty
 * optional instead of a message, so the caller words the error, and nothing is kept between calls.
 */
#include "renderer_arguments.h"

namespace quillmere::html_renderer {

std::optional<long long> parse_size_text(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  // Leading zeros are gone by now, so the largest value is 999999999999999999, which long long
  // holds, and the loop below cannot overflow.
  if (text.size() > 18) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::optional<RendererArguments> parse_renderer_arguments(int argc, const char* const* argv) {
  if (argc != 5) return std::nullopt;
  const auto size = parse_size_text(argv[3]);
  if (!size || *size < 1 || *size > 2048) return std::nullopt;
  return RendererArguments{argv[1], argv[2], static_cast<int>(*size), argv[4]};
}

bool is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    // The bounds narrow only the second byte, since that is where overlong forms, surrogates and
    // too large values show: E0 80 80 fails because 80 lies below A0.
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      return false;
    }
    if (i + length > n) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      const unsigned lower = k == 1 ? low : 0x80, upper = k == 1 ? high : 0xBF;
      if (next < lower || next > upper) return false;
    }
    i += length;
  }
  return true;
}

}  // namespace quillmere::html_renderer
