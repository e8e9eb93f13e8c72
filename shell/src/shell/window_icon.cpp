/*
 * Runs the PNG through libpng's simplified two-step read into a local buffer, which an SDL surface
 * then wraps just long enough to set the icon.
 */
#include "shell/window_icon.h"

#include <SDL.h>
#include <png.h>

#include <vector>

namespace quillmere::shell {

bool set_sdl_window_icon_from_png(SDL_Window* window, std::span<const std::uint8_t> png) {
  if (window == nullptr || png.empty()) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) return false;
  // Set only after the header read, which fills in the file's own format; the buffer size and the
  // decoding both follow this value.
  image.format = PNG_FORMAT_RGBA;
  // A window icon is small; anything larger is not one.
  if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
    png_image_free(&image);
    return false;
  }
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  // The surface borrows `pixels` without copying, so the vector must outlive it; a 64-pixel-wide
  // row takes 256 bytes.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return false;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
  return true;
}

}  // namespace quillmere::shell
