#pragma once
// The one place that picks the writer and the extractor of each format. The
// plans call it after their destination check.
//
// Contract of every format's pair of functions:
//   create:  (sources, destination) -> number of sources. Creates the archive
//            file itself and leaves behind what its format allows on failure.
//   extract: (archive, destination) -> number of entries. Checks every entry
//            name before anything is written, then makes the folder with
//            ExtractionFolder::create and extracts through it.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "archives/archive_format.h"
#include "io_error.h"

namespace quillmere {

Result<std::uint64_t> write_archive_by_format(ArchiveFormat format, const std::vector<std::filesystem::path>& sources,
                                              const std::filesystem::path& destination);

Result<std::uint64_t> extract_archive_by_format(ArchiveFormat format, const std::filesystem::path& archive,
                                                const std::filesystem::path& destination);

}  // namespace quillmere
