#include "archives/seven_zip_lzma_decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quillmere {

bool start_7z_lzma_decoder(lzma_stream& stream, lzma_vli filter_id, std::span<const std::uint8_t> properties,
                           std::uint64_t unpacked_size) {
  lzma_filter filter{filter_id, nullptr};
  if (lzma_properties_decode(&filter, nullptr, properties.data(), properties.size()) != LZMA_OK) return false;
  auto* options = static_cast<lzma_options_lzma*>(filter.options);
  options->dict_size = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(options->dict_size, std::max<std::uint64_t>(unpacked_size, LZMA_DICT_SIZE_MIN)));
  std::array<lzma_filter, 2> filters{filter, lzma_filter{LZMA_VLI_UNKNOWN, nullptr}};
  stream = LZMA_STREAM_INIT;
  const lzma_ret started = lzma_raw_decoder(&stream, filters.data());
  std::free(filter.options);
  return started == LZMA_OK;
}

}  // namespace quillmere
