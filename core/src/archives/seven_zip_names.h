#pragma once
// What the extraction reads from a 7z archive's own header: the entry names
// and where each file's data lies. The names are read as UTF-16LE turned
// into UTF-8 code unit by code unit (an unpaired surrogate becomes U+FFFD)
// with nothing normalised, so that two names that only look alike stay two.
// libarchive lists the entries and reads the data of any archive; its names
// are composed on the way, so the extraction takes each entry's name from
// here, by index. The layout lets folders of plain LZMA2, LZMA or stored
// data be unpacked at once, each on its own thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archives/random_access_source.h"
#include "io_error.h"

namespace quillmere {

// The names of every entry in header order: exactly one per entry, or the
// header is damaged. An encoded (compressed) header
// is decoded first (LZMA, LZMA2 or stored). A folder whose LZMA dictionary
// is larger than its data and than 64 MiB is refused: the reader would
// allocate all of it before reading a byte; the coder of a packed header
// is held to the same rule, and what that header decodes to is kept only as
// it arrives.
Result<std::vector<std::string>> read_7z_entry_names(const RandomAccessSource& archive);

// A folder (a block of one or more files' data, packed together) whose data
// one coder unpacks: LZMA2, LZMA or stored, as its id says.
struct SevenZipFolderPlace {
  std::uint64_t offset = 0;  // of its packed data, from the archive's start
  std::uint64_t packed_size = 0;
  std::vector<std::uint8_t> coder_id;
  std::vector<std::uint8_t> coder_properties;
  std::uint64_t unpacked_size = 0;
  // The files' data one after another, with their CRCs where stored.
  std::vector<std::uint64_t> stream_sizes;
  std::vector<std::optional<std::uint32_t>> stream_crcs;
};

// Where every file's data lies: the folders in order, and for each entry
// whether it takes the next stream of data (folders and empty files do not).
struct SevenZipLayout {
  std::vector<SevenZipFolderPlace> folders;
  std::vector<bool> has_stream;
};

// The layout, or nothing when a folder chains coders or packs several
// streams (filters, encryption): those are read through libarchive only.
// The same checks as the names' apply to the header.
Result<std::optional<SevenZipLayout>> read_7z_layout(const RandomAccessSource& archive);

}  // namespace quillmere
