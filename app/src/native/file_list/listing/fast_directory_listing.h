#pragma once
// The quick listing of a folder (names and kinds, no metadata calls on file
// systems that report entry types) and the rule that says when a folder is
// first shown from it.

#include <cstddef>
#include <filesystem>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"

namespace quillmere::native {

// Names, paths, folder flags and kinds only, in listing order.
Result<std::vector<FileEntry>> native_fast_directory_entries(const std::filesystem::path& folder);

// The folder is application-like: it lies in a package, holds many packages
// (more than 7, or at least 4 making up at least half of the entries), or is
// named "Applications"/"Applications.localized" and holds at least 2.
bool native_should_use_fast_application_folder_listing(const std::filesystem::path& folder,
                                                       const std::vector<FileEntry>& entries);

// A folder of at least this many entries is shown from its quick listing.
inline constexpr std::size_t native_quick_listing_threshold = 64;

// A navigation reads at most this many entries of a folder's quick listing
// itself, the first the folder gives; the rest of a larger folder is read by
// the listing's job and shown when it comes, so that a folder of a million
// entries shows rows in the navigation's own frame.
inline constexpr std::size_t native_quick_listing_first_part = 8192;

// The quick-or-full rule: a folder whose quick listing is `entries` is shown
// from it at once, its details following from a full listing in the
// background, when it holds at least native_quick_listing_threshold entries
// or is application-like; any other folder is listed fully before it shows.
bool native_folder_shows_quick_listing_first(const std::filesystem::path& folder,
                                             const std::vector<FileEntry>& entries);

}  // namespace quillmere::native
