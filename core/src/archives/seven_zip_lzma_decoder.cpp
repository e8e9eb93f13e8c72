/*
 * Builds a liblzma raw decoder from a 7z coder's filter id and property bytes, or reckons the
 * memory such a decoder takes. Both entry points get their filter from `filter_of`, so the
 * estimate is made for the same reduced dictionary that the decoder is started with. The decoded
 * options stay owned by the local result of `filter_of` until after the liblzma call that reads
 * them.
 */
#include "archives/seven_zip_lzma_decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace quillmere {
namespace {

// liblzma allocates the options with malloc when it is given no allocator, so they are released
// with free, not delete.
struct FreeOptions {
  void operator()(void* options) const { std::free(options); }
};

// The coder's filter with its dictionary held to the data's size.
std::optional<std::pair<lzma_filter, std::unique_ptr<void, FreeOptions>>> filter_of(
    lzma_vli filter_id, std::span<const std::uint8_t> properties, std::uint64_t unpacked_size) {
  lzma_filter filter{filter_id, nullptr};
  if (lzma_properties_decode(&filter, nullptr, properties.data(), properties.size()) != LZMA_OK) return std::nullopt;
  std::unique_ptr<void, FreeOptions> owned(filter.options);
  auto* options = static_cast<lzma_options_lzma*>(filter.options);
  // A dictionary of 1 GiB for 10,000 bytes of data becomes 10,000 bytes; for 100 bytes it becomes
  // LZMA_DICT_SIZE_MIN, since liblzma takes none smaller.
  options->dict_size = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(options->dict_size, std::max<std::uint64_t>(unpacked_size, LZMA_DICT_SIZE_MIN)));
  return std::pair{filter, std::move(owned)};
}

}  // namespace

lzma_ret start_7z_lzma_decoder(lzma_stream& stream, lzma_vli filter_id, std::span<const std::uint8_t> properties,
                               std::uint64_t unpacked_size) {
  auto filter = filter_of(filter_id, properties, unpacked_size);
  if (!filter) return LZMA_OPTIONS_ERROR;
  // liblzma walks the chain until it meets LZMA_VLI_UNKNOWN, so the second entry must stay.
  std::array<lzma_filter, 2> filters{filter->first, lzma_filter{LZMA_VLI_UNKNOWN, nullptr}};
  stream = LZMA_STREAM_INIT;
  const lzma_ret started = lzma_raw_decoder(&stream, filters.data());
  return started == LZMA_MEM_ERROR || started == LZMA_OK ? started : LZMA_OPTIONS_ERROR;
}

std::optional<std::uint64_t> memory_of_7z_lzma_decoder(lzma_vli filter_id, std::span<const std::uint8_t> properties,
                                                       std::uint64_t unpacked_size) {
  auto filter = filter_of(filter_id, properties, unpacked_size);
  if (!filter) return std::nullopt;
  std::array<lzma_filter, 2> filters{filter->first, lzma_filter{LZMA_VLI_UNKNOWN, nullptr}};
  const std::uint64_t memory = lzma_raw_decoder_memusage(filters.data());
  if (memory == UINT64_MAX) return std::nullopt;
  return memory;
}

}  // namespace quillmere
