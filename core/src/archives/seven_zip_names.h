#pragma once
// The entry names of a 7z archive read from its own header, UTF-16LE turned
// into UTF-8 code unit by code unit (an unpaired surrogate becomes U+FFFD)
// with nothing normalised, so that two names that only look alike stay two.
// libarchive reads the data; its names are composed on the way, so the
// extraction takes each entry's name from here, by index.

#include <cstdint>
#include <memory>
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

}  // namespace quillmere
