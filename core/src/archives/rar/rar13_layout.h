#pragma once
// The byte layout of the RAR 1.3 format family (archives made by RAR 1.3 and
// 1.4, signature "RE~^"). All numbers are little-endian.
//
//   main header:  "RE~^", header size (2), flags (1) [, comment size (2), comment]
//   file header:  packed size (4), unpacked size (4), checksum (2), header size (2),
//                 DOS time (4), attributes (1), flags (1), unpack version (1),
//                 name size (1), method (1), name, then the packed data.
//
// The checksum is the 16-bit add-and-rotate sum of the unpacked data. There is
// no header checksum in this generation.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quillmere::rar13 {

inline constexpr std::uint8_t signature[4] = {'R', 'E', '~', '^'};
inline constexpr std::size_t main_header_size = 7;
inline constexpr std::size_t file_header_size = 21;

inline constexpr std::uint8_t main_flag_volume = 0x01;
inline constexpr std::uint8_t main_flag_comment = 0x02;
// Every member continues the compressed stream of the one before.
inline constexpr std::uint8_t main_flag_solid = 0x08;

inline constexpr std::uint8_t file_flag_split_before = 0x01;
inline constexpr std::uint8_t file_flag_split_after = 0x02;
inline constexpr std::uint8_t file_flag_encrypted = 0x04;

inline constexpr std::uint8_t method_stored = 0;
// Methods 1 to 5 are the compression levels, all read by the same decoder.
inline constexpr std::uint8_t method_best = 5;
// The unpack-version byte: 1 in archives of RAR 1.3, 2 in those of RAR 1.4.
inline constexpr std::uint8_t unpack_version_rar13 = 1;
inline constexpr std::uint8_t unpack_version_rar14 = 2;

inline std::uint16_t checksum_update(std::uint16_t sum, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    sum = static_cast<std::uint16_t>(sum + byte);
    sum = static_cast<std::uint16_t>((sum << 1) | (sum >> 15));
  }
  return sum;
}

inline std::uint16_t read_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t read_u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace quillmere::rar13
