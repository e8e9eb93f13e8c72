#pragma once
// ZIP archives (NUPKG packages are the same container with another name):
// Deflate at level 6, every entry dated 1980-01-01 00:00:00 with fixed Unix
// modes, no ZIP64.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "io_error.h"

namespace quillmere {

Result<std::uint64_t> create_zip_archive(const std::vector<std::filesystem::path>& sources,
                                         const std::filesystem::path& destination);

// Every entry is opened and its name checked before the destination folder
// is made; returns the number of entries. `label` is "ZIP" or "NUPKG" and
// only shows in messages.
Result<std::uint64_t> extract_zip_archive(const std::filesystem::path& archive, const std::filesystem::path& destination,
                                          std::string_view label);

}  // namespace quillmere
