// The stored-archive writer of the RAR 1.3 format family.

#include <algorithm>

#include "archives/rar/rar13_layout.h"
#include "archives/rar/rar_archive.h"

namespace quillmere {
namespace {

void put_u8(std::vector<std::uint8_t>& out, std::uint8_t value) { out.push_back(value); }
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

RarResult<void> check_member(const RarStoredArchiveEntry& entry) {
  if (entry.name.empty()) return std::unexpected(RarError{"RAR member name is empty"});
  if (entry.name.size() > rar13_max_name_size) {
    return std::unexpected(RarError{"RAR member name is longer than 255 bytes"});
  }
  if (entry.data.size() > rar13_max_member_size) {
    return std::unexpected(RarError{"RAR member is 4 GiB or larger"});
  }
  if ((entry.attributes & rar_folder_attributes) != 0 && !entry.data.empty()) {
    return std::unexpected(RarError{"RAR folder member cannot contain data"});
  }
  return {};
}

}  // namespace

RarResult<std::vector<std::uint8_t>> build_rar_stored_archive(std::span<const RarStoredArchiveEntry> entries,
                                                              RarArchiveVersion version) {
  std::uint64_t total = rar13::main_header_size;
  for (const RarStoredArchiveEntry& entry : entries) {
    if (auto checked = check_member(entry); !checked) return std::unexpected(checked.error());
    total += rar13::file_header_size + entry.name.size() + entry.data.size();
  }
  const std::uint8_t unpack_version =
      version == RarArchiveVersion::Rar13 ? rar13::unpack_version_rar13 : rar13::unpack_version_rar14;

  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(total));
  out.insert(out.end(), std::begin(rar13::signature), std::end(rar13::signature));
  put_u16(out, rar13::main_header_size);
  put_u8(out, 0);  // no volume, comment, lock or solid flag

  for (const RarStoredArchiveEntry& entry : entries) {
    const auto size = static_cast<std::uint32_t>(entry.data.size());
    put_u32(out, size);  // packed: stored, so the same
    put_u32(out, size);
    put_u16(out, rar13::checksum_update(0, entry.data));
    put_u16(out, static_cast<std::uint16_t>(rar13::file_header_size + entry.name.size()));
    put_u32(out, 0);  // DOS time
    put_u8(out, entry.attributes);
    put_u8(out, 0);  // no split, password or comment
    put_u8(out, unpack_version);
    put_u8(out, static_cast<std::uint8_t>(entry.name.size()));
    put_u8(out, rar13::method_stored);
    // The format's own separator is the DOS one.
    for (char c : entry.name) out.push_back(static_cast<std::uint8_t>(c == '/' ? '\\' : c));
    out.insert(out.end(), entry.data.begin(), entry.data.end());
  }
  return out;
}

}  // namespace quillmere
