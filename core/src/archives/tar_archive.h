#pragma once
// TAR and TAR.GZ archives. Headers carry each item's own mode, owner ids
// and modification time (links followed); TAR.GZ wraps the same stream in a
// gzip member written at level 6 with a bare header (no name, time 0,
// operating system 255), compressed in chunks on the threads `workers`
// lends (gzip_member_writer.h). Both are read by our own TAR reader, TAR.GZ through
// ISA-L's inflate.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "archives/archive_progress.h"
#include "archives/archive_workers.h"
#include "archives/extraction_folder.h"
#include "archives/tar_reader.h"
#include "io_error.h"

namespace quillmere {

Result<std::uint64_t> create_tar_archive(const std::vector<std::filesystem::path>& sources,
                                         const std::filesystem::path& destination, ArchiveProgress progress = {});
Result<std::uint64_t> create_tar_gzip_archive(const std::vector<std::filesystem::path>& sources,
                                              const std::filesystem::path& destination, ArchiveProgress progress = {});
Result<std::uint64_t> create_tar_gzip_archive(const std::vector<std::filesystem::path>& sources,
                                              const std::filesystem::path& destination, ArchiveProgress progress,
                                              const ArchiveWorkers& workers);

// Reads every header (and, for TAR.GZ, the whole compressed stream) and
// applies the TAR name rule; nothing is written.
Status validate_tar_archive_entries(const std::filesystem::path& archive);
Status validate_targzip_archive_entries(const std::filesystem::path& archive);

// Regular files and folders are extracted; links, devices, contiguous
// files and the other types are skipped but counted. The entry of the
// archived folder itself ("./") is passed over and not counted.
Result<std::uint64_t> extract_tar_archive_entries(TarReader& reader, ExtractionFolder& folder,
                                                  ArchiveProgress progress = {});

// The declared sizes of the regular files are compared with the free space
// before the destination folder is made.
Result<std::uint64_t> extract_tar_archive(const std::filesystem::path& archive,
                                          const std::filesystem::path& destination, ArchiveProgress progress = {});
Result<std::uint64_t> extract_tar_gzip_archive(const std::filesystem::path& archive,
                                               const std::filesystem::path& destination, ArchiveProgress progress = {});
// The same with the stream inflated ahead on a lent thread while files are
// written.
Result<std::uint64_t> extract_tar_gzip_archive(const std::filesystem::path& archive,
                                               const std::filesystem::path& destination, ArchiveProgress progress,
                                               const ArchiveWorkers& workers);

}  // namespace quillmere
