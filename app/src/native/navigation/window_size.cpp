#include "native/navigation/window_size.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "text/unicode_text.h"

namespace quillmere::native {

namespace {

std::optional<float> positive_float(std::string_view text) {
  text = trim_unicode_whitespace(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::pair<float, float>> native_window_inner_size_from_cli_value(std::string_view text) {
  text = trim_unicode_whitespace(text);
  std::size_t split = text.find('x');
  if (split == std::string_view::npos) split = text.find('X');
  if (split == std::string_view::npos) split = text.find(',');
  if (split == std::string_view::npos) return std::nullopt;
  std::optional<float> width = positive_float(text.substr(0, split));
  std::optional<float> height = positive_float(text.substr(split + 1));
  if (!width || !height) return std::nullopt;
  return std::pair(std::max(*width, 460.0f), std::max(*height, 700.0f));
}

}  // namespace quillmere::native
