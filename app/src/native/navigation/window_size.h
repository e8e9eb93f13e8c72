#pragma once
// The inner window size of the "--window-size" option.

#include <optional>
#include <string_view>
#include <utility>

namespace quillmere::native {

// "1280x800", "1280X800" or "1024, 768": both parts finite and above zero;
// the width raised to at least 460 and the height to at least 700.
std::optional<std::pair<float, float>> native_window_inner_size_from_cli_value(std::string_view text);

}  // namespace quillmere::native
