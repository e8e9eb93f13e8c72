#pragma once
// The small rules the folder search and the system-index search apply to
// their hits: which listed entries are hits, one hit per path, the order of
// the results, and the names of a hit's path components.

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/file_entry.h"
#include "native/folder_options/folder_options_values.h"

namespace quillmere::native {

// A listed entry is a hit when it is not a skipped system folder and it
// matches the query (trimmed and lower-cased) by the folder search's test.
bool native_search_hit_test(const FileEntry& entry, std::string_view query,
                            const NativeFolderOptionsSearchOptions& settings);

// Keeps the first hit of each path (paths compared component by component)
// and the order of the rest; `seen_paths` gathers the paths met, so hits
// already taken elsewhere can be passed in.
void native_remove_duplicate_search_hits(std::vector<FileEntry>& hits, std::unordered_set<std::string>& seen_paths);

// The order of results: the lower-cased text of the path below `root` (the
// whole path for one outside it), byte by byte, then the names byte by byte.
bool native_search_hit_precedes(const FileEntry& a, const FileEntry& b, const std::filesystem::path& root);
// The same order, stable, each key made once.
void native_sort_search_hits(std::vector<FileEntry>& hits, const std::filesystem::path& root);

// The text of each component of a path: "/" for the root, "." and "..",
// and every name with invalid UTF-8 replaced.
std::vector<std::string> native_search_path_names(const std::filesystem::path& path);

}  // namespace quillmere::native
