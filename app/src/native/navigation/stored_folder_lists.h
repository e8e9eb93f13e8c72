#pragma once
// The stored text forms of the Quick access pins, the favorites, the recent
// folders and the search history: one item a line, joined by "\n".

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::native {

// The absolute paths, duplicates (component by component) dropped.
std::string native_quick_access_pinned_paths_storage_value(const std::vector<std::filesystem::path>& paths);
// One path a line; blank lines, relative paths and duplicates skipped.
std::vector<std::filesystem::path> native_quick_access_pinned_paths_from_storage_value(std::string_view text);

// The same forms, in list order (newest first), at most 10 written.
std::string native_recent_folder_paths_storage_value(const std::vector<std::filesystem::path>& paths);
std::vector<std::filesystem::path> native_recent_folder_paths_from_storage_value(std::string_view text);

// Newest first, at most 10, one a line.
std::string native_search_history_storage_value(const std::vector<std::string>& history);
std::vector<std::string> native_search_history_from_storage_value(std::string_view text);

// [path] when it is an absolute path of an existing folder, else empty.
std::vector<std::filesystem::path> native_initial_recent_folder_paths(const std::filesystem::path& path);

}  // namespace quillmere::native
