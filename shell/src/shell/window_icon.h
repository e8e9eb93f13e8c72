#pragma once
// The window's icon, read from a PNG image.

#include <cstdint>
#include <span>

struct SDL_Window;

namespace quillmere::shell {

// Decodes the PNG (any colour type, as RGBA) and gives it to the window;
// false when the bytes are not a readable PNG or no surface can be made.
bool set_sdl_window_icon_from_png(SDL_Window* window, std::span<const std::uint8_t> png);

}  // namespace quillmere::shell
