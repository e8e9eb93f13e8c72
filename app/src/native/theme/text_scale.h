#pragma once
// The text scale, 100 to 200 per cent, and the text styles it sizes.
#include <array>
#include <optional>
#include <string_view>

namespace quillmere::native {

inline constexpr float native_min_text_scale = 1.0f;
inline constexpr float native_max_text_scale = 2.0f;

// Clamped to 1.0 to 2.0; a value that is not finite becomes 1.0.
float native_clamp_text_scale(double scale);

// "150", "150%" and "1.5" give 1.5: a number above 10, or written with "%", is
// a percentage. The result is clamped; unreadable text gives none.
std::optional<float> native_windows11_text_scale_from_cli_value(std::string_view text);

// The frame's scale: the window's own (clamped), except that a scale not given
// on the command line and equal to 1.0 yields to the system's preferred scale.
float native_effective_text_scale(float window_scale, bool scale_from_command_line, float system_preferred_scale);

// The system's preferred text scale: the desktop's text-scaling factor, clamped;
// 1.0 where it cannot be read.
float native_system_preferred_text_scale();

enum class NativeTextStyle : std::uint8_t { Small, Body, Button, Heading, Monospace };
enum class NativeFontFamily : std::uint8_t { Proportional, Monospace };

struct NativeTextStyleFont {
  NativeTextStyle style;
  float size;  // points
  NativeFontFamily family;
};

// The whole set of text styles at a scale (clamped first): Small 9, Body 13,
// Button 13, Heading 18 (proportional) and Monospace 13, each times the scale.
std::array<NativeTextStyleFont, 5> native_windows11_text_styles(float scale);

}  // namespace quillmere::native
