#pragma once
// The data checksums (CRC32) of the stored members of RAR 1.5-4.x and RAR5
// archives, taken from their file headers. libarchive does not compare them
// for stored members, so the extraction does: altered data must not come out
// as a good file.
//
// RAR 1.5-4.x:
//   block:        CRC16 (2), type (1), flags (2), header size (2) [, data size (4)]
//   file (0x74):  packed size (4), unpacked size (4), host (1), CRC32 of the data (4),
//                 time (4), version (1), method (1), name size (2), attributes (4)
//                 [, high packed and unpacked sizes (4 each)], name …, then the data.
// RAR5 (numbers are little-endian base-128 "vints" unless sized):
//   header:       CRC32 (4), header size, type, flags [, extra size] [, data size], fields, extra area
//   file (2):     file flags, unpacked size, attributes [, time (4)] [, CRC32 of the data (4)],
//                 compression, host, name length, name; then the data.
//
// Sections: RAR 1.5-4.x; RAR5.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archives/random_access_source.h"
#include "io_error.h"

namespace quillmere {

// One item per file header, in archive order (the order libarchive gives its
// entries): the CRC32 of a stored, whole, unencrypted file's data (not a
// link's), else none.
// None at all when the archive does not start with the signature or its
// headers do not add up (an archive behind a self-extracting stub, damage).
using RarStoredChecksums = std::vector<std::optional<std::uint32_t>>;

// A member packed by the RAR 1.5 method (unpack version 15 or lower), which
// libarchive cannot decode but the RAR 1.3 decoder can: the method is the same.
struct Rar15PackedMember {
  std::uint64_t data_offset = 0;
  std::uint64_t packed_size = 0;
  std::uint64_t unpacked_size = 0;
  std::uint32_t crc = 0;  // CRC32 of the unpacked data
};
// One item per file header, like the checksums; left empty for a solid
// archive, whose members continue each other's streams.
using Rar15PackedMembers = std::vector<std::optional<Rar15PackedMember>>;

// `packed`, when given, also receives the members packed by the RAR 1.5 method.
std::optional<RarStoredChecksums> rar4_stored_member_checksums(const RandomAccessSource& in,
                                                               Rar15PackedMembers* packed = nullptr);
// `names`, when given, receives every file header's name as stored (UTF-8),
// which libarchive would hand out normalised; `redirections` the type of
// each one's redirection record (0: none; 1 a Unix and 2 a Windows symbolic
// link, 3 a Windows junction, 4 a hard link, 5 a file copy). A header whose
// own fields (a number, the name, the extra area or one of its records) run
// past the header's size is damage: InvalidData "RAR archive header is
// damaged".
Result<std::optional<RarStoredChecksums>> rar5_stored_member_checksums(
    const RandomAccessSource& in, std::vector<std::string>* names = nullptr,
    std::vector<std::uint64_t>* redirections = nullptr);

}  // namespace quillmere
