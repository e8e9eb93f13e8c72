/*
 * Finds a listing's entry by path and keeps the last answer, a miss included, with the generation
 * and path it belongs to. The lookup returns a reference to its kept copy, so a later search
 * overwrites what an earlier caller still refers to.
 */
#include "native/preview_details/selected_entry_lookup.h"

#include <algorithm>

namespace quillmere::native {

std::optional<FileEntry> native_entry_at_path(NativeEntryList entries, const std::filesystem::path& path) {
  const auto found =
      std::find_if(entries.begin(), entries.end(), [&](const FileEntry& entry) { return entry.path_is(path); });
  if (found == entries.end()) return std::nullopt;
  return *found;
}

const std::optional<FileEntry>& NativeSelectedEntryLookup::find(NativeEntryList entries,
                                                                std::uint64_t listing_generation,
                                                                const std::filesystem::path& selected) {
  // Generation 0 marks an empty memory, so a listing numbered 0 is searched on every call.
  if (generation == 0 || generation != listing_generation || path != selected) {
    entry = native_entry_at_path(entries, selected);
    generation = listing_generation;
    path = selected;
  }
  return entry;
}

}  // namespace quillmere::native
