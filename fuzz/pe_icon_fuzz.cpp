// Feeds arbitrary bytes to the PE resource walk as a whole ".exe" file: the
// first icon groups by index and by resource id, at a few sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "native/preview_details/icon_decode/icon_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  const native::NativeLeBytes file(std::span<const std::uint8_t>(data, size));
  for (std::uint32_t icon_size : {0u, 32u, 256u}) {
    for (std::size_t index : {0u, 1u}) {
      auto png = native::native_pe_icon_png_bytes_for_group_index(file, index, icon_size);
      if (png && png->size() < 8) std::abort();
    }
  }
  auto context = native::native_pe_resource_context(file);
  if (context) {
    for (std::uint32_t id : {1u, 2u, 7u}) {
      (void)native::native_pe_icon_png_bytes_for_group_name(file, *context, id, 48);
    }
  }
  return 0;
}
