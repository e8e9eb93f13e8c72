#pragma once
// Deflate in independent chunks that join into one valid stream, so that the
// chunks of one large input can be compressed at once: each chunk is primed
// with the 32 KiB of input before it as the preset dictionary and ends on a
// byte boundary (a sync flush); the last one ends the stream. An input of a
// single chunk comes out exactly as one plain zlib compression of it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "io_error.h"

namespace quillmere {

// Input bytes per chunk: large enough that the flush markers and the lost
// matches across chunk edges cost well under 0.1 % of the output.
inline constexpr std::size_t kDeflateChunkSize = 1024 * 1024;
// Deflate's window: the most of the previous input a chunk can refer to.
inline constexpr std::size_t kDeflateWindowSize = 32 * 1024;
// Our archives' level (ZIP members, TAR.GZ).
inline constexpr int kArchiveDeflateLevel = 6;

struct DeflatedChunk {
  std::vector<unsigned char> bytes;
  std::uint32_t crc = 0;  // CRC-32 of the chunk's own input
};

// Raw Deflate (no zlib or gzip wrapper) of `input`. `dictionary` is the input
// just before it (at most the last 32 KiB are used; empty for the first
// chunk); `last` ends the stream with its final block.
Result<DeflatedChunk> deflate_chunk(std::span<const unsigned char> dictionary, std::span<const unsigned char> input,
                                    bool last);

// The CRC-32 of two inputs one after the other, from the CRC of each.
std::uint32_t combine_crc32(std::uint32_t first, std::uint32_t second, std::uint64_t second_size);

}  // namespace quillmere
