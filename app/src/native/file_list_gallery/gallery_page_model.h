#pragma once
// The Gallery page's images: the newest image files under one root, found by
// a bounded breadth-first walk that leaves out hidden folders and folders
// named "Library".

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"

namespace quillmere::native {

// The limit the window uses.
inline constexpr std::size_t native_gallery_image_limit = 200;

// The newest images under `root` within `folder_budget` folders, at most
// `image_limit`. Only an unreadable root fails (with its error); a set cancel
// flag fails with Interrupted.
Result<std::vector<FileEntry>> native_gallery_image_entries_bounded(const std::filesystem::path& root,
                                                                    std::size_t image_limit, std::size_t folder_budget,
                                                                    const std::atomic<bool>* cancel = nullptr);

// Keeps the non-folders of kind Image, newest first, at most `image_limit`.
std::vector<FileEntry> native_gallery_image_entries_for_view(std::vector<FileEntry> entries, std::size_t image_limit);

// Whether the walk goes into a folder of this name (its raw bytes): valid
// UTF-8, not hidden, not "Library" (case-sensitive).
bool native_gallery_walks_into_folder(std::string_view raw_name);

}  // namespace quillmere::native
