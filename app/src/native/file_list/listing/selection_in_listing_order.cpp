/*
 * Walks the entries once for the whole selection, never stepping back: with entries A, B, C, D the
 * selection B, D gives 1, 3, while D, B gives none.
 */
#include "native/file_list/listing/selection_in_listing_order.h"

namespace quillmere::native {

std::optional<std::vector<std::size_t>> native_selection_in_listing_order(
    std::span<const FileEntry> entries, std::span<const std::filesystem::path> selected) {
  std::vector<std::size_t> positions;
  positions.reserve(selected.size());
  std::size_t at = 0;
  for (const std::filesystem::path& path : selected) {
    while (at < entries.size() && !entries[at].path_is(path)) ++at;
    if (at == entries.size()) return std::nullopt;
    positions.push_back(at++);
  }
  return positions;
}

}  // namespace quillmere::native
