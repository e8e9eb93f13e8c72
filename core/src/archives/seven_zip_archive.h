#pragma once
// 7z archives. We write them ourselves so that every file is its own LZMA2
// stream (non-solid: one damaged file does not take the others with it);
// libarchive reads them.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "io_error.h"

namespace quillmere {

Result<std::uint64_t> create_7z_archive(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& destination);

Status validate_7z_archive_entries(const std::filesystem::path& archive);
Result<std::uint64_t> extract_7z_archive_entries(const std::filesystem::path& archive,
                                                 const std::filesystem::path& destination);
Result<std::uint64_t> extract_7z_archive(const std::filesystem::path& archive,
                                         const std::filesystem::path& destination);

}  // namespace quillmere
