#pragma once
// The check that keeps an archive from filling a volume: before the
// destination folder is made, the sizes the archive declares for its members
// are summed and compared with the free space of the volume that will hold
// the folder. Every extractor also stops each member at its declared size,
// so the sum bounds what extraction can write.

#include <cstdint>
#include <filesystem>
#include <string>

#include "io_error.h"

namespace quillmere {

// Adds without wrapping around.
std::uint64_t add_declared_size(std::uint64_t total, std::uint64_t size);

// Fails with "not enough free space to extract ARCHIVE (needs SIZE)" when
// the volume of `destination` (its nearest existing folder) has less free
// space than `needed`. A volume whose free space cannot be read is not
// refused.
Status require_space_for_extraction(const std::filesystem::path& archive, const std::filesystem::path& destination,
                                    std::uint64_t needed);

// "512 bytes", "1.5 KB", "2.0 GB": 1024-based units.
std::string size_text(std::uint64_t bytes);

}  // namespace quillmere
