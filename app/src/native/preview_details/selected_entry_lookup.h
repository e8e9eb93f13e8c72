#pragma once
// The entry of the one selected item, remembered between frames: the side
// pane asks for it every frame, and a folder of a million items is not
// searched again while neither its listing nor the selection changed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "model/file_entry.h"
#include "native/file_list/entry_list.h"

namespace quillmere::native {

struct NativeSelectedEntryLookup {
  std::uint64_t generation = 0;  // of the listing searched; 0: nothing kept
  std::filesystem::path path{};
  std::optional<FileEntry> entry{};

  // The entry at `path` among `entries`, whose listing has `generation`;
  // searched again only when the generation or the path changed.
  const std::optional<FileEntry>& find(NativeEntryList entries, std::uint64_t generation,
                                       const std::filesystem::path& path);
  void forget() { generation = 0; }
};

// The entry at `path` in the list, or none.
std::optional<FileEntry> native_entry_at_path(NativeEntryList entries, const std::filesystem::path& path);

}  // namespace quillmere::native
