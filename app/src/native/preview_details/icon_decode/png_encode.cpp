/*
 * Checks that the pixel buffer matches its stated size, then has stb_image_write pass the PNG to a
 * callback that collects it in a string.
 */
#include "native/preview_details/icon_decode/png_encode.h"

#include <stb_image_write.h>

#include <limits>

namespace quillmere::native {

namespace {

void append_to_string(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

Result<std::string> native_encode_rgba_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                           std::uint32_t height) {
  // The encoder takes its sizes and the row stride as int, and the stride is width * 4: 536870911
  // * 4 = 2147483644 still fits.
  constexpr auto limit = static_cast<std::uint32_t>(std::numeric_limits<int>::max() / 4);
  // The size is compared in 64 bits, where the product of two sides within the limit cannot wrap.
  if (width == 0 || height == 0 || width > limit || height > limit ||
      rgba.size() != std::uint64_t{width} * height * 4) {
    return fail(ErrorKind::InvalidData, "PNG encoder was given an invalid image");
  }
  std::string png;
  const int stride = static_cast<int>(width * 4);
  if (stbi_write_png_to_func(append_to_string, &png, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                             stride) == 0) {
    return fail(ErrorKind::InvalidData, "PNG encoder failed");
  }
  return png;
}

}  // namespace quillmere::native
