#pragma once
// A large selection found in a listing by one walk in step with it, where it
// follows the listing's order (a Select all in a view sorted by name, or what
// is left of one): each selected path is compared with the entries from the
// last one found on, by their texts, without a table of the paths. A change
// of a large folder with most of it selected then costs a walk of the
// entries instead of a lookup per entry.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "model/file_entry.h"

namespace quillmere::native {

// For each selected path in turn, the index of its entry (strictly rising);
// none as soon as a path is not found after the one before it (another
// order, a path spelled otherwise, an item gone, a path selected twice):
// the caller then looks the paths up another way.
std::optional<std::vector<std::size_t>> native_selection_in_listing_order(
    std::span<const FileEntry> entries, std::span<const std::filesystem::path> selected);

}  // namespace quillmere::native
