#pragma once
// The one rule for numbers written by people (command-line values, stored
// settings): decimal, with an optional leading "+" and surrounding white
// space. Every reader of such a number goes through it, so that "+150" means
// the same wherever a number is asked for.

#include <optional>
#include <string_view>

namespace quillmere {

// A decimal number with an optional leading "+" (or "-") and surrounding white
// space; "inf" and "nan" are numbers too. Anything else is no value.
std::optional<double> parse_decimal_number(std::string_view text);

// The same, when it is finite and above zero.
std::optional<float> parse_positive_float(std::string_view text);

}  // namespace quillmere
