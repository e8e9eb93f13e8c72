#pragma once
// Decoding outside image bytes into a picture of bounded size. JPEG through
// libjpeg-turbo's scaled decode, turned upright by its EXIF orientation; PNG
// through libpng row by row, reduced while it is read; GIF (first frame) and
// BMP through stb_image. An image that declares more than 100 megapixels is
// refused before any pixel is decoded, and no picture buffer holds more than
// 32 megapixels, so a small hostile file cannot take the memory of the
// window. Whatever a decoder refuses is InvalidData.

#include <cstdint>
#include <optional>
#include <string_view>

#include "io_error.h"
#include "native/preview_details/color_image.h"

namespace quillmere::native {

enum class NativePictureFormat : std::uint8_t { Jpeg, Png, Gif, Bmp };

inline constexpr std::uint64_t native_declared_pixel_limit = 100'000'000;
inline constexpr std::uint64_t native_picture_buffer_pixel_limit = 32'000'000;
// A progressive JPEG's decoder keeps every coefficient of the picture (two
// bytes each, at every component's sampling) whatever the scale it decodes
// at: a file that would need more is not decoded. The buffer limit's
// picture takes 192 MB at full colour sampling, 256 MB in CMYK.
inline constexpr std::uint64_t native_progressive_jpeg_coefficient_byte_limit = 256ull << 20;

// The format by the file's first bytes; none for anything else.
std::optional<NativePictureFormat> native_sniff_picture_format(std::string_view bytes);

// The picture fitted into a box x box square (never enlarged; 0: its own
// size), with the proportions kept.
Result<NativeColorImage> native_decode_capped_picture(std::string_view bytes, std::uint32_t box);

// The EXIF orientation (1 to 8) of a JPEG, 1 when it carries none.
int native_jpeg_exif_orientation(std::string_view bytes);

// The picture turned as an EXIF orientation of 1 to 8 asks (2 mirrors, 6
// turns a quarter clockwise, ...); other values leave it as it is.
NativeColorImage native_apply_exif_orientation(const NativeColorImage& image, int orientation);

}  // namespace quillmere::native
