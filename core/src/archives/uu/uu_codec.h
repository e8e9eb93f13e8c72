#pragma once
// The UU text archive: a run of uuencoded sections, each
//   "begin <octal mode> <name>\n", data lines of at most 45 bytes,
//   a zero-length line "`\n" and "end\n".
// Folders are sections whose name ends with "/" and that carry no data.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archives/archive_output_file.h"
#include "archives/archive_progress.h"
#include "io_error.h"

namespace quillmere {

struct UuArchiveEntry {
  std::string name;  // exactly as in the header; folders end with "/"
  std::vector<std::uint8_t> data;
  bool is_dir = false;

  bool operator==(const UuArchiveEntry&) const = default;
};

inline constexpr std::size_t kUuBytesPerLine = 45;

// One data line for up to 45 bytes, "\n" included ("Cat" gives "#0V%T\n").
std::string encode_uu_data_line(std::span<const std::uint8_t> bytes);

// Parses a whole archive text; the first problem is an InvalidData error.
Result<std::vector<UuArchiveEntry>> parse_uu_archive_text(std::string_view text);
Result<std::vector<UuArchiveEntry>> read_uu_archive_entries(const std::filesystem::path& archive);

// Appends the sections of `source` (and of everything under a folder).
// The archive file itself is left out when a folder holds it.
Status write_path_to_uu(ArchiveOutputFile& out, const std::filesystem::path& source, const std::string& entry_name,
                        ArchiveProgress* progress = nullptr);

}  // namespace quillmere
