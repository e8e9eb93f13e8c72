#pragma once
// The display title and the normalised extension of a path.

#include <filesystem>
#include <optional>
#include <string>

namespace quillmere {

// The extension of the last component, ASCII-lowered, without leading dots;
// none when missing, empty or not UTF-8. archive.tar.gz gives "gz".
std::optional<std::string> normalized_extension(const std::filesystem::path& path);

// The last component as text (bytes that are not UTF-8 become U+FFFD);
// "/" when there is none (the root, a path ending in "..").
std::string path_title(const std::filesystem::path& path);

}  // namespace quillmere
