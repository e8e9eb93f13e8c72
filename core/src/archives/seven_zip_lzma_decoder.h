#pragma once
// The raw LZMA and LZMA2 decoders of a 7z coder, started the one way both
// the packed header and the folders' data are read.

#include <lzma.h>

#include <cstdint>
#include <optional>
#include <span>

namespace quillmere {

// Starts `stream` as a raw decoder of `filter_id` (LZMA_FILTER_LZMA1 or
// LZMA_FILTER_LZMA2) with the coder's properties. No data reaches further
// back than its own length, so the dictionary is held to the unpacked size:
// a coder claiming a huge one gets one the size of its data. LZMA_OK, else
// LZMA_OPTIONS_ERROR for damaged properties or LZMA_MEM_ERROR when the
// decoder's memory cannot be had; `stream` then needs no lzma_end.
lzma_ret start_7z_lzma_decoder(lzma_stream& stream, lzma_vli filter_id, std::span<const std::uint8_t> properties,
                               std::uint64_t unpacked_size);

// The memory the decoder `start_7z_lzma_decoder` starts holds (liblzma's own
// reckoning, the dictionary included); nothing for damaged properties.
std::optional<std::uint64_t> memory_of_7z_lzma_decoder(lzma_vli filter_id, std::span<const std::uint8_t> properties,
                                                       std::uint64_t unpacked_size);

}  // namespace quillmere
