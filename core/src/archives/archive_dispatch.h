#pragma once
// The one place that picks the writer and the extractor of each format. The
// plans call it after their destination check.
//
// Contract of every format's pair of functions:
//   create:  (sources, destination, progress) -> number of sources. Creates
//            the archive file itself and leaves behind what its format allows
//            on failure; a cancelled creation leaves no archive.
//   extract: (archive, destination, progress) -> number of entries. Checks
//            every entry name and the free space before anything is written,
//            then makes the folder through extract_into_new_folder, which
//            takes back what a cancelled extraction made.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "archives/archive_format.h"
#include "archives/archive_progress.h"
#include "archives/archive_workers.h"
#include "io_error.h"

namespace quillmere {

// `workers` lends threads to the formats that use them (ZIP and NUPKG both
// ways, TAR.GZ creation and the inflating of its extraction, 7z creation);
// the others run on the caller's thread.
Result<std::uint64_t> write_archive_by_format(ArchiveFormat format, const std::vector<std::filesystem::path>& sources,
                                              const std::filesystem::path& destination, ArchiveProgress progress = {},
                                              const ArchiveWorkers& workers = {});

Result<std::uint64_t> extract_archive_by_format(ArchiveFormat format, const std::filesystem::path& archive,
                                                const std::filesystem::path& destination, ArchiveProgress progress = {},
                                                const ArchiveWorkers& workers = {});

}  // namespace quillmere
