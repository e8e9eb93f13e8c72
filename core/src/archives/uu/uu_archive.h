#pragma once
// Creating and extracting UU archives (the frames of the plans).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "archives/archive_progress.h"
#include "io_error.h"

namespace quillmere {

Result<std::uint64_t> create_uu_archive(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& destination, ArchiveProgress progress = {});

// Parses and checks the whole archive, and the free space for its data,
// before the destination folder exists.
Result<std::uint64_t> extract_uu_archive(const std::filesystem::path& archive, const std::filesystem::path& destination,
                                         ArchiveProgress progress = {});

}  // namespace quillmere
