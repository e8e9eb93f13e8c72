#pragma once
// XAR archives: a big-endian header, a zlib-compressed XML table of contents
// and a heap holding the table's checksum followed by every member's data.
//
//   header: "xar!", header size (2), version 1 (2), compressed and plain
//           table-of-contents lengths (8 each), checksum algorithm (4)
//           [, for algorithm 3 the digest name, NUL-padded to 4 bytes]
//
// The writer stores members as zlib streams with SHA-256 checksums; the
// reader also decodes bzip2 and xz members and checks SHA-1, MD5, SHA-256 and
// SHA-512.
//
// Sections: writing; reading; extraction.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archives/archive_progress.h"
#include "archives/extraction_folder.h"
#include "archives/random_access_source.h"
#include "io_error.h"

namespace quillmere {

// ---- Writing ----------------------------------------------------------------

class XarBuilder;

// Writes `source` (and, for a folder reached through links, everything under
// it) as records nested in the table of contents, the source's own record
// named `entry_name` at the archive root. Ids and heap offsets continue from
// the counters, which are updated. The archive being written is left out.
Status write_path_to_xar(XarBuilder& builder, const std::filesystem::path& source, const std::string& entry_name,
                         std::uint64_t& next_id, std::uint64_t& next_heap_offset, ArchiveProgress* progress = nullptr);

// Writes the archive of the sources, each at the root under its own name, and
// returns their number. On any failure the destination file is removed.
Result<std::uint64_t> create_xar_archive(const std::vector<std::filesystem::path>& sources,
                                         const std::filesystem::path& destination, ArchiveProgress progress = {});

// ---- Reading ----------------------------------------------------------------

// Bounds that keep a hostile header from taking memory.
inline constexpr std::uint64_t xar_max_toc_compressed = 64ull << 20;
inline constexpr std::uint64_t xar_max_toc_size = 256ull << 20;

struct XarChecksum {
  std::string style;  // as written: "sha1", "md5", "sha256", "sha512", …
  std::vector<std::uint8_t> digest;
};

struct XarData {
  std::uint64_t offset = 0;           // from the start of the heap
  std::uint64_t length = 0;           // archived bytes
  std::optional<std::uint64_t> size;  // extracted bytes
  std::string encoding;               // "application/x-gzip", "application/x-bzip2", …
  std::optional<XarChecksum> archived_checksum;
  std::optional<XarChecksum> extracted_checksum;
};

struct XarFileRecord {
  std::string path;  // the names of the record and its parents joined by "/", raw bytes
  std::string type;  // "file", "directory", "symlink", …
  std::optional<XarData> data;

  bool is_file() const { return type == "file"; }
  bool is_directory() const { return type == "directory"; }
};

class XarArchive {
 public:
  // Reads the header and the table of contents and checks the table's
  // checksum ("toc checksum mismatch"). Data is not read.
  static Result<XarArchive> open(const std::filesystem::path& path);
  static Result<XarArchive> open(std::unique_ptr<RandomAccessSource> source);

  // Every record in table-of-contents order, parents before children.
  const std::vector<XarFileRecord>& files() const { return files_; }

  // Fails for records whose checksum this reader cannot compute, so that an
  // extraction refuses before anything is written.
  Status check_extractable() const;

  // Compares the archived checksum of the record's data ("file checksum
  // mismatch"), then hands the decoded data to `sink` piece by piece; the
  // extracted checksum and size, when given, are checked at the end.
  using DataSink = std::function<Status(std::span<const std::uint8_t>)>;
  Status read_data(const XarFileRecord& record, const DataSink& sink) const;

 private:
  XarArchive() = default;
  std::unique_ptr<RandomAccessSource> source_;
  std::uint64_t heap_start_ = 0;
  std::vector<XarFileRecord> files_;
};

// Opens the archive; every record must be a file or a folder with a safe
// relative path.
Status validate_xar_archive_entries(const std::filesystem::path& archive);

// ---- Extraction -------------------------------------------------------------

// Extracts every record into `destination`; returns the number of records.
Result<std::uint64_t> extract_xar_archive_entries(const std::filesystem::path& archive, ExtractionFolder& destination,
                                                  ArchiveProgress progress = {});

// Validates, compares the declared sizes with the free space, creates
// `destination` and extracts into it.
Result<std::uint64_t> extract_xar_archive(const std::filesystem::path& archive,
                                          const std::filesystem::path& destination, ArchiveProgress progress = {});

}  // namespace quillmere
