#pragma once
// The visible rows of the navigation pane's folder tree.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"

namespace quillmere {

// Pre-order rows from `root`. Only expanded folders are read: the root, the
// ancestors of `selected`, and the folders in `expanded_paths`.
Result<std::vector<FolderTreeRow>> folder_tree_rows(const std::filesystem::path& root,
                                                    const std::filesystem::path& selected,
                                                    const std::vector<std::filesystem::path>& expanded_paths,
                                                    std::uint64_t max_depth, bool show_hidden,
                                                    bool hide_protected_system_files);

}  // namespace quillmere
