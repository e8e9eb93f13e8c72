// The data checksums of stored members of RAR 1.5-4.x archives, read from
// their file headers. libarchive does not compare them for stored members, so
// the extraction does: altered data must not come out as a good file.

#include "archives/rar/rar4_checksums.h"

#include <array>
#include <cstring>

#include "archives/rar/rar13_layout.h"

namespace quillmere::rar4 {
namespace {

constexpr std::uint8_t signature[7] = {'R', 'a', 'r', '!', 0x1a, 0x07, 0x00};
constexpr std::size_t base_header_size = 7;  // CRC16, type, flags, size
constexpr std::size_t file_fields_size = 25;  // after the base, up to the name

constexpr std::uint8_t type_file = 0x74;
constexpr std::uint8_t type_end = 0x7b;
constexpr std::uint16_t flag_long_block = 0x8000;
constexpr std::uint16_t file_flag_split = 0x01 | 0x02;
constexpr std::uint16_t file_flag_encrypted = 0x04;
constexpr std::uint16_t file_flag_large = 0x100;
constexpr std::uint16_t file_directory_mask = 0xe0;
constexpr std::uint8_t method_stored = 0x30;

}  // namespace

std::optional<std::vector<std::optional<std::uint32_t>>> stored_member_checksums(const RandomAccessSource& in) {
  std::array<std::uint8_t, sizeof signature> head{};
  if (!in.read_at(0, head) || std::memcmp(head.data(), signature, sizeof signature) != 0) return std::nullopt;

  std::vector<std::optional<std::uint32_t>> checksums;
  std::uint64_t position = sizeof signature;
  while (position < in.size()) {
    std::array<std::uint8_t, base_header_size + file_fields_size + 8> header{};
    const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(header.size(), in.size() - position));
    if (available < base_header_size || !in.read_at(position, std::span(header.data(), available))) return std::nullopt;
    const std::uint8_t type = header[2];
    const std::uint16_t flags = rar13::read_u16(&header[3]);
    const std::uint16_t size = rar13::read_u16(&header[5]);
    if (size < base_header_size) return std::nullopt;
    if (type == type_end) break;

    std::uint64_t data_size = 0;
    if (type == type_file) {
      if (size < base_header_size + file_fields_size || available < base_header_size + file_fields_size) {
        return std::nullopt;
      }
      const std::uint8_t* fields = header.data() + base_header_size;
      data_size = rar13::read_u32(&fields[0]);
      if ((flags & file_flag_large) != 0) {
        if (available < header.size()) return std::nullopt;
        data_size |= static_cast<std::uint64_t>(rar13::read_u32(&fields[file_fields_size])) << 32;
      }
      const bool plain_stored = fields[18] == method_stored && (flags & file_directory_mask) != file_directory_mask &&
                                (flags & (file_flag_split | file_flag_encrypted)) == 0;
      checksums.push_back(plain_stored ? std::optional(rar13::read_u32(&fields[9])) : std::nullopt);
    } else if ((flags & flag_long_block) != 0) {
      if (available < base_header_size + 4) return std::nullopt;
      data_size = rar13::read_u32(&header[base_header_size]);
    }
    if (!in.contains(position, size) || !in.contains(position + size, data_size)) return std::nullopt;
    position += size + data_size;
  }
  return checksums;
}

}  // namespace quillmere::rar4
