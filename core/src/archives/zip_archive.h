#pragma once
// ZIP archives (NUPKG packages are the same container with another name):
// Deflate at level 6, every entry dated 1980-01-01 00:00:00 with fixed Unix
// modes, no ZIP64. With threads lent (`workers`), members are compressed and
// extracted on them; the archive and the extracted folder are the same as
// without.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "archives/archive_progress.h"
#include "archives/archive_workers.h"
#include "io_error.h"

namespace quillmere {

// A failed or cancelled creation removes the archive file it made.
Result<std::uint64_t> create_zip_archive(const std::vector<std::filesystem::path>& sources,
                                         const std::filesystem::path& destination, ArchiveProgress progress = {});
Result<std::uint64_t> create_zip_archive(const std::vector<std::filesystem::path>& sources,
                                         const std::filesystem::path& destination, ArchiveProgress progress,
                                         const ArchiveWorkers& workers);

// Every entry is checked (name, encryption, method) and the declared sizes
// are compared with the free space before the destination folder is made;
// returns the number of entries. `label` is "ZIP" or "NUPKG" and only shows
// in messages. Entries of any kind other than a folder, links included, are
// written as files holding the entry's data.
Result<std::uint64_t> extract_zip_archive(const std::filesystem::path& archive,
                                          const std::filesystem::path& destination, std::string_view label,
                                          ArchiveProgress progress = {});
Result<std::uint64_t> extract_zip_archive(const std::filesystem::path& archive,
                                          const std::filesystem::path& destination, std::string_view label,
                                          ArchiveProgress progress, const ArchiveWorkers& workers);

// The entry's safe relative path and whether it is a folder, or the entry
// path error with `label` ("ZIP", "NUPKG"; the preview uses "archive").
struct CheckedZipEntry {
  std::filesystem::path relative;
  bool is_folder;
};
Result<CheckedZipEntry> check_zip_entry_name(std::string_view stored_name, std::string_view label);

}  // namespace quillmere
