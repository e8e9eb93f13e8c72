#pragma once
// The inner window size of the "--window-size" option, and where a window opens.

#include <optional>
#include <string_view>
#include <utility>

namespace quillmere::native {

// "1280x800", "1280X800" or "1024, 768": both parts finite and above zero;
// the width raised to at least 460 and the height to at least 700.
std::optional<std::pair<float, float>> native_window_inner_size_from_cli_value(std::string_view text);

// The top left of the "--window-position" option: "120,80" (integers, either
// may be negative on a display left of or above the first).
std::optional<std::pair<int, int>> native_window_position_from_cli_value(std::string_view text);

// Where a window made by another opens: down and right of it by a title
// bar's height, so that it does not hide the one it came from; none when that
// window's position is not known (the window system places it).
inline constexpr int native_new_window_offset = 32;
std::optional<std::pair<int, int>> native_new_window_position(std::optional<std::pair<int, int>> from);

}  // namespace quillmere::native
