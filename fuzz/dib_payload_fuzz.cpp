// Feeds arbitrary bytes to the icon image decoders: the payload chain (PNG
// check, then every bitmap decoder) with the directory's size from the first
// two bytes, and both RLE decoders alone on small images.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "native/preview_details/icon_decode/dib_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  if (size < 4) return 0;
  const std::uint32_t width = data[0] == 0 ? 256 : data[0];
  const std::uint32_t height = data[1] == 0 ? 256 : data[1];
  const std::span<const std::uint8_t> payload(data + 4, size - 4);
  auto png = native::native_icon_resource_payload_png_bytes(payload, width, height);
  if (png && png->size() < 8) std::abort();
  // RLE on its own: at most 64 x 64, colour counts from the third byte.
  const std::uint32_t rle_width = data[0] % 64 + 1;
  const std::uint32_t rle_height = data[1] % 64 + 1;
  const std::uint32_t colors = data[2] % 257;
  auto rle8 = native::native_ico_8bit_rle8_indices(payload, rle_width, rle_height, colors);
  auto rle4 = native::native_ico_4bit_rle4_indices(payload, rle_width, rle_height, colors % 17);
  for (const auto* indices : {&rle8, &rle4}) {
    if (!*indices) continue;
    if ((*indices)->size() != std::size_t{rle_width} * rle_height) std::abort();
  }
  return 0;
}
