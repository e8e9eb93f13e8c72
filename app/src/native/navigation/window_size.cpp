#include "native/navigation/window_size.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text/number_text.h"
#include "text/unicode_text.h"

namespace quillmere::native {

std::optional<std::pair<float, float>> native_window_inner_size_from_cli_value(std::string_view text) {
  text = trim_unicode_whitespace(text);
  std::size_t split = text.find('x');
  if (split == std::string_view::npos) split = text.find('X');
  if (split == std::string_view::npos) split = text.find(',');
  if (split == std::string_view::npos) return std::nullopt;
  std::optional<float> width = parse_positive_float(text.substr(0, split));
  std::optional<float> height = parse_positive_float(text.substr(split + 1));
  if (!width || !height) return std::nullopt;
  return std::pair(std::max(*width, 460.0f), std::max(*height, 700.0f));
}

}  // namespace quillmere::native
