// Feeds arbitrary bytes to the ICO reader as a whole ".ico" file; the first
// byte picks the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "native/preview_details/icon_decode/icon_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  if (size == 0) return 0;
  const native::NativeLeBytes file(std::span<const std::uint8_t>(data + 1, size - 1));
  auto png = native::native_ico_png_bytes_for_index(file, data[0] % 8);
  if (png && (png->size() < 8 || (*png)[1] != 'P')) std::abort();  // always a PNG
  return 0;
}
