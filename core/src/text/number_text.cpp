/*
 * Reads a whole text as a number, or gives no value. parse_positive_float builds on
 * parse_decimal_number and adds its limits after narrowing.
 */
#include "text/number_text.h"

#include <charconv>
#include <cmath>

#include "text/unicode_text.h"

namespace quillmere {

std::optional<double> parse_decimal_number(std::string_view text) {
  text = trim_unicode_whitespace(text);
  // from_chars accepts a leading minus but no plus, so the plus is removed here.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // One sign only: "+-5" and "++5" are not numbers.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Reading must reach the end: "12px" stops at "p" and is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<float> parse_positive_float(std::string_view text) {
  std::optional<double> value = parse_decimal_number(text);
  if (!value) return std::nullopt;
  const auto narrowed = static_cast<float>(*value);
  // Checked after narrowing, since 1e39 is finite as a double but not as a float, and 1e-60
  // becomes 0.
  if (!std::isfinite(narrowed) || narrowed <= 0) return std::nullopt;
  return narrowed;
}

}  // namespace quillmere
