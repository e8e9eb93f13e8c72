#pragma once
// Free names beside existing items, used when archives are created and
// extracted. (Paste, trash and restore use the planner's own rule, which
// also honours reserved names.)

#include <filesystem>
#include <string_view>

namespace quillmere {

// The path itself when nothing is there (links followed), else
// "stem N.ext" for N = 2, 3, … No upper bound; errors count as free.
std::filesystem::path unique_destination_path(const std::filesystem::path& path);

// folder/base+suffix, else folder/"base N"+suffix for N = 2, 3, …
std::filesystem::path unique_destination_path_with_suffix(const std::filesystem::path& folder,
                                                          std::string_view base, std::string_view suffix);

}  // namespace quillmere
