#pragma once
// The data checksums (CRC32) of the stored members of a RAR 1.5-4.x archive,
// taken from its file headers:
//
//   block:        CRC16 (2), type (1), flags (2), header size (2) [, data size (4)]
//   file (0x74):  packed size (4), unpacked size (4), host (1), CRC32 of the data (4),
//                 time (4), version (1), method (1), name size (2), attributes (4)
//                 [, high packed and unpacked sizes (4 each)], name …, then the data.

#include <cstdint>
#include <optional>
#include <vector>

#include "archives/random_access_source.h"

namespace quillmere::rar4 {

// One item per file header, in archive order (the order libarchive gives its
// entries): the CRC32 of a stored, whole, unencrypted file's data, else none.
// None at all when the archive does not start with the signature or its
// blocks do not add up (an archive behind a self-extracting stub, damage).
std::optional<std::vector<std::optional<std::uint32_t>>> stored_member_checksums(const RandomAccessSource& in);

}  // namespace quillmere::rar4
