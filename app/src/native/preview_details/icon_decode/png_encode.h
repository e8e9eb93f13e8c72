#pragma once
// RGBA8 pixels to PNG bytes (stb_image_write).

#include <cstdint>
#include <span>
#include <string>

#include "io_error.h"

namespace quillmere::native {

// Rows top to bottom, 4 bytes a pixel. An encoder failure is InvalidData.
Result<std::string> native_encode_rgba_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                           std::uint32_t height);

}  // namespace quillmere::native
