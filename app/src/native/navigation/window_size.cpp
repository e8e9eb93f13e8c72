/*
 * Parses the window size and position given on the command line and works out where a further
 * window goes. Both parsers trim the text, split it at a separator and give no value unless both
 * halves parse, so a caller never gets half a pair.
 */
#include "native/navigation/window_size.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text/number_text.h"
#include "text/unicode_text.h"

namespace quillmere::native {

std::optional<std::pair<float, float>> native_window_inner_size_from_cli_value(std::string_view text) {
  text = trim_unicode_whitespace(text);
  // The separators are tried by kind, not by position: a comma counts only when the text has
  // neither "x" nor "X".
  std::size_t split = text.find('x');
  if (split == std::string_view::npos) split = text.find('X');
  if (split == std::string_view::npos) split = text.find(',');
  if (split == std::string_view::npos) return std::nullopt;
  std::optional<float> width = parse_positive_float(text.substr(0, split));
  std::optional<float> height = parse_positive_float(text.substr(split + 1));
  if (!width || !height) return std::nullopt;
  // Small sizes are raised, not refused, each side separately: "300x900" gives 460 by 900.
  return std::pair(std::max(*width, 460.0f), std::max(*height, 700.0f));
}

std::optional<std::pair<int, int>> native_window_position_from_cli_value(std::string_view text) {
  text = trim_unicode_whitespace(text);
  const std::size_t split = text.find(',');
  if (split == std::string_view::npos) return std::nullopt;
  auto whole = [](std::string_view part) -> std::optional<int> {
    part = trim_unicode_whitespace(part);
    int value = 0;
    // from_chars takes neither leading blanks nor a plus sign, hence the trim before it. It stops
    // at the first character that is no digit, so the end check refuses "120px"; a number too
    // large for int comes back as an error.
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end != part.data() + part.size() || part.empty()) return std::nullopt;
    return value;
  };
  const std::optional<int> x = whole(text.substr(0, split));
  const std::optional<int> y = whole(text.substr(split + 1));
  if (!x || !y) return std::nullopt;
  return std::pair(*x, *y);
}

std::optional<std::pair<int, int>> native_new_window_position(std::optional<std::pair<int, int>> from) {
  if (!from) return std::nullopt;
  // A window at (100, 50) puts the next at (132, 82).
  return std::pair(from->first + native_new_window_offset, from->second + native_new_window_offset);
}

}  // namespace quillmere::native
