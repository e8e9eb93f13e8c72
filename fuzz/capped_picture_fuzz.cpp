// Feeds arbitrary bytes to the picture decoder of the thumbnails, as a
// hostile image file would reach it. The run's RSS limit stands for the
// window's memory: no input may make the decoder hold much more than its
// 32-megapixel buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "native/preview_details/capped_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (std::uint32_t box : {0u, 64u}) {
    auto image = quillmere::native::native_decode_capped_picture(bytes, box);
    if (!image) continue;
    if (image->width == 0 || image->height == 0) std::abort();
    if (image->rgba.size() != image->pixel_count() * 4) std::abort();
    if (image->pixel_count() > quillmere::native::native_picture_buffer_pixel_limit) std::abort();
    if (box > 0 && (image->width > box || image->height > box)) std::abort();
  }
  return 0;
}
