#pragma once
// The system-index search beside the folder walk: the items anywhere below a
// folder whose names match the search box text, as the system's file index
// (plocate) knows them, checked again item by item.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/folder_options/folder_options_values.h"

namespace quillmere::native {

// Reading stops once this many hits are held.
inline constexpr std::size_t native_spotlight_hit_limit = 20000;

// The index's hits below `folder`, in the order the index gave them, each
// under the folder's own path even when the folder is reached through a
// symbolic link. A text that gives no name query (a kind query, white space)
// gives no hits without asking. Fails only when the index program cannot be
// started; a missing database gives no hits. The cancel flag ends the
// reading (within 50 ms, even while the index prints nothing) and the hits
// read so far are returned.
Result<std::vector<FileEntry>> native_spotlight_search_entries(const std::filesystem::path& folder,
                                                               std::string_view text,
                                                               const NativeFolderOptionsSearchOptions& settings,
                                                               const std::atomic<bool>& cancel);

// One path the index printed, as a hit or none: under the folder's canonical
// path, not inside a skipped system folder, still there (links not
// followed), not itself a skipped folder, and matching by name (`query`
// trimmed and lower-cased). The hit's path lies under `folder`.
std::optional<FileEntry> native_spotlight_search_entry(std::string_view line, const std::filesystem::path& folder,
                                                       const std::filesystem::path& canonical_folder,
                                                       std::string_view query,
                                                       const NativeFolderOptionsSearchOptions& settings);

}  // namespace quillmere::native
