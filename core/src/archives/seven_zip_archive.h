#pragma once
// 7z archives. We write them ourselves so that every file is its own LZMA2
// stream (non-solid: one damaged file does not take the others with it).
// Our own folder reader unpacks plain LZMA2, LZMA and stored folders, with
// lent threads or without; libarchive reads the data of the others. The
// names come from our own reading of the header, byte for byte, and the
// header is checked whole before anything is written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archives/archive_progress.h"
#include "archives/archive_workers.h"
#include "archives/extraction_folder.h"
#include "io_error.h"

namespace quillmere {

Result<std::uint64_t> create_7z_archive(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& destination, ArchiveProgress progress = {});
// The same with files (and pieces of a large one) compressed on the threads
// `workers` lends; the members' contents are the same.
Result<std::uint64_t> create_7z_archive(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& destination, ArchiveProgress progress,
                                        const ArchiveWorkers& workers);

struct SevenZipListedEntry {
  std::string name;  // as the header stores it, in UTF-8
  bool is_dir = false;
  std::optional<std::uint64_t> size;
  bool encrypted = false;
};

// Every entry in archive order; names are not checked here.
Result<std::vector<SevenZipListedEntry>> list_7z_archive_entries(const std::filesystem::path& archive);

Status validate_7z_archive_entries(const std::filesystem::path& archive);
// Folders become folders; every other entry, a link included (its target
// text is its content), becomes a file holding the entry's data, stopped at
// its declared size.
Result<std::uint64_t> extract_7z_archive_entries(const std::filesystem::path& archive, ExtractionFolder& destination,
                                                 ArchiveProgress progress = {});
Result<std::uint64_t> extract_7z_archive(const std::filesystem::path& archive, const std::filesystem::path& destination,
                                         ArchiveProgress progress = {});
// The same with the archive's folders (blocks of packed data) unpacked at
// once on the threads `workers` lends, within its memory budget, where each
// is plain LZMA2, LZMA or stored data; the files are made in archive order
// and the result is the same as without threads. Damaged data fails with
// "“NAME” is damaged (CAUSE)", memory that cannot be had with "not enough
// memory to extract “NAME”".
Result<std::uint64_t> extract_7z_archive(const std::filesystem::path& archive, const std::filesystem::path& destination,
                                         ArchiveProgress progress, const ArchiveWorkers& workers);

}  // namespace quillmere
