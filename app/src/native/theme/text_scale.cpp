/*
 * Turns a text scale from the command line, the window or the desktop into one float within the
 * header's limits, and sizes the five text styles by it. Every result passes through
 * native_clamp_text_scale, so raw numbers may be handed in. No state is kept here.
 */
#include "native/theme/text_scale.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/system_appearance.h"
#include "text/number_text.h"
#include "text/unicode_text.h"

namespace quillmere::native {

float native_clamp_text_scale(double scale) {
  // Must come first: NaN fails both comparisons below and would pass through unclamped.
  if (!std::isfinite(scale)) return native_min_text_scale;
  if (scale < native_min_text_scale) return native_min_text_scale;
  if (scale > native_max_text_scale) return native_max_text_scale;
  return static_cast<float>(scale);
}

std::optional<float> native_windows11_text_scale_from_cli_value(std::string_view text) {
  text = trim_unicode_whitespace(text);
  if (text.empty()) return std::nullopt;
  bool percent = false;
  if (text.back() == '%') {
    percent = true;
    text.remove_suffix(1);
    // Drops the space left in "150 %" once the sign is gone.
    text = trim_unicode_whitespace(text);
  }
  std::optional<double> parsed = parse_decimal_number(text);
  if (!parsed) return std::nullopt;
  double value = *parsed;
  // Strictly above 10: a bare 10 stays 10 and clamps to 2.0, while "5%" becomes 0.05 and clamps to
  // 1.0.
  if (percent || value > 10) value /= 100;
  return native_clamp_text_scale(value);
}

float native_effective_text_scale(float window_scale, bool scale_from_command_line, float system_preferred_scale) {
  const float scale = native_clamp_text_scale(window_scale);
  // The scale is already clamped, so a window scale of 0.8 or NaN also counts as 1.0 here and
  // yields to the system's.
  if (!scale_from_command_line && std::fabs(scale - 1.0f) <= std::numeric_limits<float>::epsilon()) {
    return native_clamp_text_scale(system_preferred_scale);
  }
  return scale;
}

float native_system_preferred_text_scale() {
  const auto factor = platform::system_text_scaling_factor();
  return factor ? native_clamp_text_scale(*factor) : native_min_text_scale;
}

std::array<NativeTextStyleFont, 5> native_windows11_text_styles(float scale) {
  const float s = native_clamp_text_scale(scale);
  return {{
      {NativeTextStyle::Small, 9 * s, NativeFontFamily::Proportional},
      {NativeTextStyle::Body, 13 * s, NativeFontFamily::Proportional},
      {NativeTextStyle::Button, 13 * s, NativeFontFamily::Proportional},
      {NativeTextStyle::Heading, 18 * s, NativeFontFamily::Proportional},
      {NativeTextStyle::Monospace, 13 * s, NativeFontFamily::Monospace},
  }};
}

}  // namespace quillmere::native
