#pragma once
// Little-endian fields and RAR 1.5-4.x blocks, for the tests that assemble
// RAR archives byte by byte.

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace quillmere::testing {

inline void put_u16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(value & 0xff);
  out.push_back((value >> 8) & 0xff);
}

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back((value >> shift) & 0xff);
}

// A block of RAR 1.5-4.x: CRC16 (low half of the CRC32 of the rest), type, flags, size.
inline void put_block(std::vector<std::uint8_t>& out, std::uint8_t type, unsigned flags,
                      const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> rest = {type};
  put_u16(rest, flags);
  put_u16(rest, static_cast<unsigned>(7 + body.size()));
  rest.insert(rest.end(), body.begin(), body.end());
  put_u16(out, crc32(0, rest.data(), static_cast<uInt>(rest.size())) & 0xffff);
  out.insert(out.end(), rest.begin(), rest.end());
}

}  // namespace quillmere::testing
