#pragma once

#include <optional>
#include <string_view>

namespace quillmere {

// A finite number above zero, written in decimal with an optional leading
// "+" and surrounding white space; anything else is no value.
std::optional<float> parse_positive_float(std::string_view text);

}  // namespace quillmere
