#pragma once
// Creating and extracting UU archives (the frames of the plans).

#include <cstdint>
#include <filesystem>
#include <vector>

#include "io_error.h"

namespace quillmere {

Result<std::uint64_t> create_uu_archive(const std::vector<std::filesystem::path>& sources,
                                        const std::filesystem::path& destination);

// Parses and checks the whole archive before the destination folder exists.
Result<std::uint64_t> extract_uu_archive(const std::filesystem::path& archive,
                                         const std::filesystem::path& destination);

}  // namespace quillmere
