#pragma once
// The image payload of an ICO entry or a PE icon resource: a PNG passed on
// as it is, or a device-independent bitmap (1, 4, 8, 24 and 32 bits, RLE8,
// RLE4, 16-bit 5-6-5 and 5-5-5) with its AND mask turned into an RGBA PNG.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io_error.h"

namespace quillmere::native {

// A PNG larger than this on either side is refused.
inline constexpr std::uint32_t native_icon_png_side_limit = 4096;

// `width` and `height` are the directory entry's (0 already made 256). A
// bitmap is tried by each decoder in turn; when none takes it, the last
// decoder's error is the result.
Result<std::string> native_icon_resource_payload_png_bytes(std::span<const std::uint8_t> payload, std::uint32_t width,
                                                           std::uint32_t height);

// The palette indices of RLE data, width x height, top row first.
Result<std::vector<std::uint8_t>> native_ico_8bit_rle8_indices(std::span<const std::uint8_t> data, std::uint32_t width,
                                                               std::uint32_t height, std::uint32_t color_count);
Result<std::vector<std::uint8_t>> native_ico_4bit_rle4_indices(std::span<const std::uint8_t> data, std::uint32_t width,
                                                               std::uint32_t height, std::uint32_t color_count);

// The 16-bit 5-5-5 decoder alone (the last of the chain).
Result<std::string> native_ico_16bit_rgb555_dib_png_bytes(std::span<const std::uint8_t> payload, std::uint32_t width,
                                                          std::uint32_t height);

}  // namespace quillmere::native
