#pragma once
// Our own reader of ZIP archives. Names come from the central directory
// exactly as stored, with their full length: a name is never cut at a NUL
// byte, re-encoded or normalised, so that two names that only look alike
// stay two names. Member data is decoded from its local header (stored,
// Deflate, bzip2, LZMA and xz) and never beyond the size the central
// directory declares; its CRC-32 is checked.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archives/random_access_source.h"
#include "io_error.h"

namespace quillmere {

struct ZipDirectoryEntry {
  std::string name;  // raw bytes as stored
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;

  bool is_encrypted() const { return (flags & 1u) != 0; }
  // A stored name ending with "/" or "\" is a folder.
  bool is_folder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
};

class ZipReader {
 public:
  // Reads the end record (ZIP64 too) and the whole central directory. An
  // archive holding only its end record is an empty archive.
  static Result<ZipReader> open(const std::filesystem::path& path);
  static Result<ZipReader> open(std::unique_ptr<RandomAccessSource> source);

  const std::vector<ZipDirectoryEntry>& entries() const { return entries_; }

  // Fails for an entry whose data this reader cannot give: encrypted, or
  // packed by a method it does not know.
  static Status check_readable(const ZipDirectoryEntry& entry);

  using DataSink = std::function<Status(std::span<const std::uint8_t>)>;
  // Hands the entry's decoded data to `sink` piece by piece: exactly its
  // declared size, or an InvalidData error (longer or shorter data, a bad
  // checksum, a damaged stream).
  Status read_data(const ZipDirectoryEntry& entry, const DataSink& sink) const;

 private:
  ZipReader() = default;
  std::unique_ptr<RandomAccessSource> source_;
  std::uint64_t base_offset_ = 0;  // bytes put in front of the archive (a self-extracting stub)
  std::vector<ZipDirectoryEntry> entries_;
};

}  // namespace quillmere
