#pragma once
// The program's icon as PNG bytes (app/assets/window_icon.png, built in).

#include <cstdint>
#include <span>

namespace quillmere::native {

std::span<const std::uint8_t> native_window_icon_png();

}  // namespace quillmere::native
