#pragma once
// Numbers of the XAR header, shared by the reader and the writer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::xar {

inline constexpr std::uint32_t magic = 0x78617221;  // "xar!"
inline constexpr std::size_t header_size = 28;
inline constexpr std::uint16_t version = 1;
// Longer headers are allowed (algorithm 3 names its digest there), up to this.
inline constexpr std::size_t max_header_size = 4096;

inline constexpr std::uint32_t checksum_none = 0;
inline constexpr std::uint32_t checksum_sha1 = 1;
inline constexpr std::uint32_t checksum_md5 = 2;
inline constexpr std::uint32_t checksum_other = 3;

inline std::uint64_t read_be(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

inline void put_be(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Base64 as names that XML cannot carry are stored (enctype="base64").
std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace quillmere::xar
