#pragma once
// The display title and the normalised extension of a path.

#include <filesystem>
#include <optional>
#include <string>

namespace quillmere {

// The extension of the last component, ASCII-lowered, without leading dots;
// none when missing, empty or not UTF-8. archive.tar.gz gives "gz".
std::optional<std::string> normalized_extension(const std::filesystem::path& path);

// The last component when it is valid, non-empty UTF-8; otherwise "/".
std::string path_title(const std::filesystem::path& path);

}  // namespace quillmere
